// The headless converter (glibc iconv) drops what it cannot convert when reading narrow text.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using platform::kCodePageGbk;
using platform::kCodePageUtf8;

TEST(CodePageHeadless, UnconvertibleBytesAreDropped) {
    EXPECT_EQ(platform::NarrowToWide(kCodePageGbk, "\xFF" "a\xD6\xD0"), L"a中");
    EXPECT_EQ(platform::NarrowToWide(kCodePageGbk, "ab\xD6"), L"ab");
    EXPECT_EQ(platform::NarrowToWide(kCodePageUtf8, "a\xC3"), L"a");
}

}  // namespace
