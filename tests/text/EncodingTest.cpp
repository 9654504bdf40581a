// Conversions between wide text, UTF-8 and GBK: exact bytes, malformed input, the NUL stop.
#include "text/Encoding.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A code point as wide text: one unit on Linux, a surrogate pair for the supplementary planes on
// Windows.
std::wstring Wide(char32_t c) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        c -= 0x10000;
        return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
    }
    return std::wstring(1, static_cast<wchar_t>(c));
}

TEST(Utf8, ConvertsBothWaysAtEveryEncodedLength) {
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {L"", ""},
        {L"kf", "kf"},
        {Wide(0x7F) + Wide(0x80), "\x7F\xC2\x80"},
        {Wide(0x7FF) + Wide(0x800), "\xDF\xBF\xE0\xA0\x80"},
        {L"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
        {Wide(0xFFFD) + Wide(0xFFFF), "\xEF\xBF\xBD\xEF\xBF\xBF"},
        {Wide(0x10000), "\xF0\x90\x80\x80"},
        {L"a" + Wide(0x1F600) + L"b", "a\xF0\x9F\x98\x80" "b"},
        {Wide(0x10FFFF), "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(FromUtf8(c.utf8), c.wide) << c.utf8;
    }
}

TEST(Utf8, EveryScalarValueRoundTrips) {
    std::wstring all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            all += Wide(c);
    }
    const std::string utf8 = ToUtf8(all);
    // 127 one-byte, 1920 two-byte, 63488 three-byte less 2048 surrogates, 1048576 four-byte.
    EXPECT_EQ(utf8.size(), 127u + 1920u * 2 + (63488u - 2048u) * 3 + 1048576u * 4);
    EXPECT_TRUE(FromUtf8(utf8) == all);
}

TEST(Utf8, MalformedBytesBecomeReplacementWithoutSwallowingValidText) {
    const std::wstring r = Wide(0xFFFD);
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    const std::vector<Case> cases = {
        {"\x80", r},                                    // continuation without a lead
        {"\xFF" "a", r + L"a"},                         // byte that never occurs in UTF-8
        {"a\xC3", L"a" + r},                            // sequence cut by the end
        {"\xE4\xB8" "a", r + L"a"},                     // sequence cut by an ASCII byte
        {"\xC0\xAF", r + r},                            // overlong '/'
        {"\xE0\x80\xAF", r + r + r},                    // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},                    // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},            // beyond U+10FFFF
        {"\xF0\x9F\x98", r},                            // four-byte form cut short
        {"\xE4\xB8\xAD\x80\xE6\x96\x87", L"中" + r + L"文"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromUtf8(c.utf8), c.wide) << ::testing::PrintToString(c.utf8);
}

TEST(Utf8, UnpairedSurrogateOrOutOfRangeWideBecomesReplacement) {
    std::vector<std::wstring> bad = {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x",
                                     std::wstring(1, static_cast<wchar_t>(0xDC00)) + L"x"};
    if (sizeof(wchar_t) == 4)
        bad.push_back(std::wstring(1, static_cast<wchar_t>(0x110000)) + L"x");
    for (const auto& text : bad)
        EXPECT_EQ(ToUtf8(text), "\xEF\xBF\xBDx");
}

TEST(Encoding, EveryConversionStopsAtTheFirstNul) {
    const std::wstring wide = L"中\0文"s;
    const std::string utf8 = "\xE4\xB8\xAD\0\xE6\x96\x87"s;
    const std::string gbk = "\xD6\xD0\0\xCE\xC4"s;
    EXPECT_EQ(ToUtf8(wide), "\xE4\xB8\xAD");
    EXPECT_EQ(FromUtf8(utf8), L"中");
    EXPECT_EQ(ToAnsi(wide), "\xD6\xD0");
    EXPECT_EQ(FromAnsi(gbk), L"中");
    EXPECT_EQ(Utf8ToGbk(utf8), "\xD6\xD0");
    EXPECT_EQ(GbkToUtf8(gbk), "\xE4\xB8\xAD");
    EXPECT_EQ(ToUtf8(L"\0abc"s), "");
    EXPECT_EQ(FromAnsi("\0abc"s), L"");
}

TEST(Encoding, AnsiIsGbk) {
    struct Case {
        std::wstring wide;
        std::string gbk;
    };
    const std::vector<Case> cases = {
        {L"", ""},
        {L"conf.dat", "conf.dat"},
        {L"张三", "\xD5\xC5\xC8\xFD"},
        {L"知识库 kb", "\xD6\xAA\xCA\xB6\xBF\xE2 kb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToAnsi(c.wide), c.gbk);
        EXPECT_EQ(FromAnsi(c.gbk), c.wide);
        EXPECT_EQ(Utf8ToGbk(ToUtf8(c.wide)), c.gbk);
        EXPECT_EQ(GbkToUtf8(c.gbk), ToUtf8(c.wide));
    }
}

// A long reply is converted a piece at a time: whatever falls on the cuts (a three-byte character,
// one beyond the BMP, a malformed sequence, a run of stray continuation bytes longer than a piece)
// comes out as one conversion of the whole would make it.
TEST(Encoding, LongUtf8BecomesGbkAsInOnePiece) {
    std::string utf8;
    for (int i = 0; utf8.size() < 300000; ++i) {
        utf8 += i % 7 == 0 ? "a" : "\xE4\xB8\xAD";
        if (i % 5000 == 0) utf8 += "\xF0\x9F\x98\x80";  // beyond the BMP
        if (i % 9000 == 0) utf8 += "\xE4\xB8" "b";      // cut short
    }
    utf8 += std::string(70000, '\x80') + "\xE6\x96\x87";
    const std::string whole = platform::WideToNarrow(platform::kCodePageGbk, FromUtf8(utf8));
    EXPECT_EQ(Utf8ToGbk(utf8), whole);
    // The character beyond the BMP and the cut sequence each become one or more "?" marks, as many
    // as the system's converter makes of them; the good characters around them come through.
    const std::size_t b = whole.find("b\xD6\xD0");
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(whole.substr(0, b), "a" + std::string(b - 1, '?'));
    EXPECT_GE(b, 3u);
    EXPECT_EQ(whole.substr(whole.size() - 2), "\xCE\xC4");
}

TEST(Encoding, TextOutsideGbkIsReplacedNotCut) {
    EXPECT_EQ(ToAnsi(L"a" + Wide(0x0E01) + L"中"), "a?\xD6\xD0");
    EXPECT_EQ(Utf8ToGbk("a\xE0\xB8\x81" "b"), "a?b");
    // A byte that starts no character, or a lead byte cut off by the end, becomes whatever the
    // system converter makes of it (nothing here, a private-use character or "?" on Windows), and
    // never takes a good character with it.
    const std::wstring invalidLead = FromAnsi("\xFF" "a\xD6\xD0");
    EXPECT_LE(invalidLead.size(), 3u);
    EXPECT_EQ(invalidLead.substr(invalidLead.size() - 2), L"a中");
    EXPECT_EQ(FromAnsi("a\xD6").substr(0, 1), L"a");
    EXPECT_LE(FromAnsi("a\xD6").size(), 2u);
    EXPECT_EQ(GbkToUtf8("a\xD6").substr(0, 1), "a");
}

}  // namespace
