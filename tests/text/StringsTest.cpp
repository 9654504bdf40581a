// Splitting at a set of characters, replacing without rescanning, extensions and the tick text.
#include "text/Strings.h"

#include "platform/headless/HeadlessSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The separator text is a set of single characters, so "::" splits like ":". A run of separators
// leaves no empty parts, and an empty set returns the whole text as one part.
TEST(SplitAny, DropsEmptyPartsAndTreatsTheSetAsSingleCharacters) {
    struct Case {
        std::wstring text;
        std::wstring separators;
        std::vector<std::wstring> parts;
    };
    const std::vector<Case> cases = {
        {L"", L",", {}},
        {L",,,", L",", {}},
        {L"abc", L",", {L"abc"}},
        {L",a,,b,", L",", {L"a", L"b"}},
        {L"a:b::c", L"::", {L"a", L"b", L"c"}},
        {L"1;2|3 ;|4", L";|", {L"1", L"2", L"3 ", L"4"}},
        {L"张三，李四,王五", L"，,", {L"张三", L"李四", L"王五"}},
        {L"a,b", L"", {L"a,b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAny(c.text, c.separators), c.parts) << ::testing::PrintToString(c.text);
}

// The narrow overload splits on single bytes; either ',' or '=' ends a part here.
TEST(SplitAny, NarrowFormSplitsBytes) {
    EXPECT_EQ(SplitAny(std::string(",id=1,,name=kf,"), std::string(",=")),
              (std::vector<std::string>{"id", "1", "name", "kf"}));
    EXPECT_TRUE(SplitAny(std::string(), std::string(",")).empty());
}

// Matches are taken left to right and inserted text is never searched again. So "aaaa" with
// "aa"→"a" gives "aa", and "a"→"aa" ends after one replacement. An empty search text leaves the
// input unchanged.
TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning) {
    struct Case {
        std::wstring text, from, to, result;
    };
    const std::vector<Case> cases = {
        {L"", L"a", L"b", L""},
        {L"abc", L"x", L"y", L"abc"},
        {L"aaaa", L"aa", L"a", L"aa"},
        {L"aaa", L"aa", L"b", L"ba"},
        {L"a", L"a", L"aa", L"aa"},
        {L"a\r\nb\r\n", L"\r\n", L"\n", L"a\nb\n"},
        {L"<br><br>", L"<br>", L"", L""},
        {L"你好你", L"你", L"您", L"您好您"},
        {L"abc", L"", L"x", L"abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result) << ::testing::PrintToString(c.text);
}

// The extension excludes the dot. A leading dot counts, so ".hidden" gives "hidden"; a trailing
// dot or no dot gives empty text.
TEST(FileExtension, IsTheTextAfterTheLastDot) {
    struct Case {
        std::wstring name, extension;
    };
    const std::vector<Case> cases = {
        {L"a.png", L"png"}, {L"archive.tar.gz", L"gz"}, {L"noext", L""},
        {L"trailing.", L""}, {L".hidden", L"hidden"}, {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExtension(c.name), c.extension) << ::testing::PrintToString(c.name);
}

TEST(TickText, IsTheTickCountInDecimal) {
    // 4294967295 is the largest unsigned 32-bit value; the text must show it without a sign or
    // wrap.
    platform::headless::SetFixedTickCount(4294967295u);
    EXPECT_EQ(TickText(), L"4294967295");
    platform::headless::SetFixedTickCount(0);
    EXPECT_EQ(TickText(), L"0");
    // Clearing the fixed value returns to the real tick count, whose text must be non-empty and
    // all decimal digits.
    platform::headless::SetFixedTickCount(std::nullopt);
    const std::wstring live = TickText();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.find_first_not_of(L"0123456789"), std::wstring::npos);
}

}  // namespace
