// Code-page conversions: GBK and UTF-8 bytes, unconvertible input replaced or dropped, the NUL stop.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;
using platform::kCodePageAnsi;
using platform::kCodePageGbk;
using platform::kCodePageUtf8;

TEST(CodePage, ConvertsBothWaysInEachCodePage) {
    struct Case {
        unsigned codePage;
        std::wstring wide;
        std::string narrow;
    };
    const std::vector<Case> cases = {
        {kCodePageAnsi, L"", ""},
        {kCodePageAnsi, L"张三 kf", "\xD5\xC5\xC8\xFD kf"},
        {kCodePageGbk, L"中文", "\xD6\xD0\xCE\xC4"},
        {kCodePageUtf8, L"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
        {kCodePageUtf8, L"a\U0001F600", "a\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::WideToNarrow(c.codePage, c.wide), c.narrow) << c.codePage;
        EXPECT_EQ(platform::NarrowToWide(c.codePage, c.narrow), c.wide) << c.codePage;
    }
}

TEST(CodePage, UnconvertibleInputIsReplacedOrDroppedAndTheRestKept) {
    // A character GBK lacks, and a value that is no character at all, become the default "?".
    EXPECT_EQ(platform::WideToNarrow(kCodePageGbk, L"a\u0E01b中"), "a?b\xD6\xD0");
    EXPECT_EQ(platform::WideToNarrow(kCodePageGbk, L"x"s + static_cast<wchar_t>(0xD800) + L"y"), "x?y");
    // A byte that starts no GBK character, and a lead byte cut off by the end of the text: whether
    // the system converter drops or replaces them, the text around them is kept.
    const std::wstring badStart = platform::NarrowToWide(kCodePageGbk, "\xFF" "a\xD6\xD0");
    EXPECT_EQ(badStart.substr(badStart.size() >= 2 ? badStart.size() - 2 : 0), L"a中");
    EXPECT_LE(badStart.size(), 3u);
    EXPECT_EQ(platform::NarrowToWide(kCodePageGbk, "ab\xD6").substr(0, 2), L"ab");
    EXPECT_LE(platform::NarrowToWide(kCodePageGbk, "ab\xD6").size(), 3u);
    EXPECT_EQ(platform::NarrowToWide(kCodePageUtf8, "a\xC3").substr(0, 1), L"a");
    EXPECT_LE(platform::NarrowToWide(kCodePageUtf8, "a\xC3").size(), 2u);
}

TEST(CodePage, StopsAtTheFirstNul) {
    EXPECT_EQ(platform::NarrowToWide(kCodePageGbk, "\xD6\xD0\0\xCE\xC4"s), L"中");
    EXPECT_EQ(platform::WideToNarrow(kCodePageGbk, L"中\0文"s), "\xD6\xD0");
}

TEST(CodePage, UnknownCodePageGivesEmptyText) {
    EXPECT_EQ(platform::WideToNarrow(12345, L"abc"), "");
    EXPECT_EQ(platform::NarrowToWide(12345, "abc"), L"");
}

TEST(CodePage, LongTextAndSeveralThreads) {
    std::wstring wide;
    for (int i = 0; i < 20000; ++i)
        wide += L"知识库a";
    const std::string gbk = platform::WideToNarrow(kCodePageGbk, wide);
    ASSERT_EQ(gbk.size(), 20000u * 7);
    std::vector<std::thread> threads;
    std::vector<bool> same(4, false);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            bool ok = true;
            for (int i = 0; i < 20; ++i)
                ok = ok && platform::NarrowToWide(kCodePageGbk, gbk) == wide;
            same[t] = ok;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(same, std::vector<bool>(4, true));
}

}  // namespace
