// Attribute texts of skin files and of controls built in code.
#include "uikit/Attributes.h"

#include <gtest/gtest.h>

namespace {

using uikit::AttributeList;

TEST(Attributes, ListsAsSkinsAndCodeWriteThem) {
    struct Case {
        const wchar_t* text;
        AttributeList expected;
    };
    const Case cases[] = {
        {L"padding=\"5,0,1,0\" width=\"25\"", {{L"padding", L"5,0,1,0"}, {L"width", L"25"}}},
        // Double blanks and a trailing blank inside a value, as the answer rows write them.
        {L" padding=\"5,0,1,0\" width=\"25\"  height=\"25\" ", {{L"padding", L"5,0,1,0"}, {L"width", L"25"}, {L"height", L"25"}}},
        // Single quotes of image specs stay inside a double-quoted value.
        {L"normalimage=\"file='control/send_normal.png' corner='5,5,5,5' source='0,0,28,28' \" tag=\"3\"",
         {{L"normalimage", L"file='control/send_normal.png' corner='5,5,5,5' source='0,0,28,28' "}, {L"tag", L"3"}}},
        // A stray quote after a value (as in one of the folder images) is skipped.
        {L"selectedimage=\"file='control/folder.png' dest='0,4,16,20''\" font=\"1\"",
         {{L"selectedimage", L"file='control/folder.png' dest='0,4,16,20''"}, {L"font", L"1"}}},
        {L"group='tagcate' bkcolor = \"#ff69a2cf\"", {{L"group", L"tagcate"}, {L"bkcolor", L"#ff69a2cf"}}},
        {L"", {}},
        // A value without its closing quote ends the list; what came before stays.
        {L"width=\"25\" height=\"2", {{L"width", L"25"}}},
        {L"width 25", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uikit::ParseAttributeList(c.text), c.expected) << "text: " << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(Attributes, ColoursInEveryNotation) {
    struct Case {
        const wchar_t* text;
        std::uint32_t argb;
    };
    const Case cases[] = {
        {L"#ff0000FF", 0xFF0000FFu}, {L"FF0008ff", 0xFF0008FFu}, {L"0xFFD8E6F0", 0xFFD8E6F0u},
        {L"#00000000", 0x00000000u}, {L"#1a66a2", 0xFF1A66A2u},  {L"", 0u},
        {L"#zz", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(uikit::ParseColor(c.text), c.argb) << testing::PrintToString(std::wstring(c.text));
}

TEST(Attributes, NumbersRectanglesAndFlags) {
    EXPECT_EQ(uikit::ParseRect(L"5,0,1,0"), (uikit::Rect{5, 0, 1, 0}));
    EXPECT_EQ(uikit::ParseRect(L"21,0"), (uikit::Rect{21, 0, 0, 0}));
    EXPECT_EQ(uikit::ParseRect(L" -4, 2 ,x,7"), (uikit::Rect{-4, 2, 0, 7}));
    EXPECT_EQ(uikit::ParseSize(L"400,600"), (uikit::Size{400, 600}));
    EXPECT_EQ(uikit::ParseInt(L"-12px"), -12);
    EXPECT_EQ(uikit::ParseInt(L"99999999999"), 0x7fffffff);
    EXPECT_TRUE(uikit::ParseBool(L"True"));
    EXPECT_TRUE(uikit::ParseBool(L"1"));
    EXPECT_FALSE(uikit::ParseBool(L"yes"));
}

TEST(Attributes, ImageSpecs) {
    uikit::ImageSpec full = uikit::ParseImageSpec(L"file='control/send_normal_small.png' corner='5,5,5,5' source='0,0,18,18' dest='0,0,18,18'");
    EXPECT_EQ(full.file, L"control/send_normal_small.png");
    EXPECT_EQ(full.corner, (uikit::Rect{5, 5, 5, 5}));
    EXPECT_TRUE(full.hasSource);
    EXPECT_EQ(full.source, (uikit::Rect{0, 0, 18, 18}));
    EXPECT_TRUE(full.hasDest);

    uikit::ImageSpec bare = uikit::ParseImageSpec(L"misc/loading.gif");
    EXPECT_EQ(bare.file, L"misc/loading.gif");
    EXPECT_FALSE(bare.hasSource);
    EXPECT_FALSE(bare.hasDest);

    uikit::ImageSpec stray = uikit::ParseImageSpec(L"file='control/folder.png' dest='0,4,16,20''");
    EXPECT_EQ(stray.file, L"control/folder.png");
    EXPECT_EQ(stray.dest, (uikit::Rect{0, 4, 16, 20}));
}

}  // namespace
