// Tests of the pinyin conversion: the syllable table's fixed points and the text walk.
#include "text/Pinyin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Codes whose last two digits are 1..94 exist; 95..99 and 00 fall between zones.
int NextCode(int code) { return code % 100 == 94 ? code + 7 : code + 1; }
int PreviousCode(int code) { return code % 100 == 1 ? code - 7 : code - 1; }

struct Block {
    int first;
    int last;  // 0 where only the start is fixed
    const char* syllable;
};

// Level-1 characters are filed by pinyin, one block per syllable.
const Block kLevel1Blocks[] = {
    {1601, 1602, "A"},     {1603, 1615, "AI"},    {1616, 1624, "AN"},   {1625, 1627, "ANG"},
    {1628, 1636, "AO"},    {1637, 1654, "BA"},    {1655, 1662, "BAI"},  {1738, 0, "BI"},
    {1788, 1802, "BING"},  {2053, 2053, "COU"},   {2084, 2101, "DAI"},  {2288, 2301, "ER"},
    {2433, 2434, "GA"},    {4808, 0, "XIE"},      {5580, 5581, "ZUN"},  {5582, 5589, "ZUO"},
};

TEST(PinyinSyllable, Level1BlocksHoldTheirCodesAndNoMore) {
    for (const Block& block : kLevel1Blocks) {
        SCOPED_TRACE(block.syllable);
        EXPECT_NE(GetPinyinSyllable(PreviousCode(block.first)), block.syllable);
        if (block.last == 0) {
            EXPECT_EQ(GetPinyinSyllable(block.first), block.syllable);
            continue;
        }
        for (int code = block.first; code <= block.last; code = NextCode(code)) {
            EXPECT_EQ(GetPinyinSyllable(code), block.syllable) << code;
        }
        if (block.last != 5589) {
            EXPECT_NE(GetPinyinSyllable(NextCode(block.last)), block.syllable);
        }
    }
}

TEST(PinyinSyllable, Level1ReadsAsOneAscendingRunOfBlocks) {
    std::string previous;
    for (int code = 1601; code <= 5589; code = NextCode(code)) {
        const std::string syllable = GetPinyinSyllable(code);
        ASSERT_NE(syllable, "?") << code;
        for (char c : syllable) {
            ASSERT_TRUE(c >= 'A' && c <= 'Z') << code << ' ' << syllable;
        }
        ASSERT_LE(previous, syllable) << code;
        previous = syllable;
    }
}

TEST(PinyinSyllable, Level2CodesHaveTheirOwnReadings) {
    const struct {
        int code;
        const char* syllable;
    } cases[] = {
        {5601, "CHU"}, {5603, "WU"}, {5604, "GAI"}, {5605, "NIAN"}, {5606, "SA"},
        {6075, "CI"},  {6246, "GA"}, {8737, "KUAN"},
        // Readings with initial L: 俪 俚 剌 岚 崂 笠 鲢.
        {5719, "LI"}, {5721, "LI"}, {5661, "LA"}, {6516, "LAN"}, {6532, "LAO"}, {8350, "LI"},
        {8667, "LIAN"},
        // lü and nü are written with GB2312's own pinyin letters: 闾 膂 褛; 恧 钕 衄.
        {6744, "L\xA8\xB9"}, {7586, "L\xA8\xB9"}, {8158, "L\xA8\xB9"},
        {7704, "N\xA8\xB5"}, {7847, "N\xA8\xB5"}, {8412, "N\xA8\xB5"},
        // Radical components stand for no syllable: 丨 丿 亻 氵 艹 辶 钅.
        {5613, "?"}, {5615, "?"}, {5673, "?"}, {6763, "?"}, {6019, "?"}, {6933, "?"}, {7836, "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetPinyinSyllable(c.code), c.syllable) << c.code;
}

TEST(PinyinSyllable, CodesOutsideTheCharacterZonesHaveNone) {
    // Zones 1..15 are punctuation and symbols, zone 55 ends at 89, zones 88..94 are empty, and
    // positions 95..100 and numbers outside 101..9494 are no codes at all.
    for (int code : {-1, 0, 1, 100, 101, 312, 1595, 1600, 5590, 5594, 8795, 8801, 9494, 9495, 99999}) {
        EXPECT_EQ(GetPinyinSyllable(code), "?") << code;
    }
}

struct Conversion {
    const char* name;
    std::string ansi;
    std::string full;
    std::string initials;
};

TEST(GetPinyin, ConvertsText) {
    const std::vector<Conversion> cases = {
        {"empty", "", "", ""},
        {"ASCII is lower-cased, the rest kept", "Hello World 123!", "hello world 123!",
         "hello world 123!"},
        {"你好", "\xC4\xE3\xBA\xC3", "nihao", "nh"},
        {"客服A1", "\xBF\xCD\xB7\xFE" "A1", "kefua1", "kfa1"},
        {"full-width comma", "\xC4\xE3\xBA\xC3\xA3\xAC\xBF\xCD\xB7\xFE", "nihao?kefu", "nh?kf"},
        {"二", "\xB6\xFE", "er", "e"},
        {"characters with several readings: 长行重乐", "\xB3\xA4\xD0\xD0\xD6\xD8\xC0\xD6",
         "changxingzhongle", "cxzl"},
        {"level-1 lü, nü, lüe, nüe: 绿女略虐", "\xC2\xCC\xC5\xAE\xC2\xD4\xC5\xB0", "lunuluenue", "lnln"},
        {"level-2 lü keeps its GB2312 letter: 闾", "\xE3\xCC", "l\xA8\xB9", "l"},
        {"GBK-only lead byte: 你丂好", "\xC4\xE3\x81\x40\xBA\xC3", "nihao", "nh"},
        {"GBK-only trail byte", "\xC4\xE3\xB0\x40" "a", "nia", "na"},
        {"a lead byte at the end is dropped", "\xC4\xE3\xBA", "ni", "n"},
        {"the euro sign is one byte", "\x80" "5", "5", "5"},
        {"radical component", "\xD8\xAD", "?", "?"},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        std::string initials;
        EXPECT_EQ(GetPinyin(c.ansi, initials), c.full);
        EXPECT_EQ(initials, c.initials);
    }
}

TEST(GetPinyin, ReplacesWhatTheInitialsHeldBefore) {
    std::string initials = "stale";
    EXPECT_EQ(GetPinyin("\xB6\xFE", initials), "er");
    EXPECT_EQ(initials, "e");
}

}  // namespace
