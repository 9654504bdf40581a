// Input given as the keyboard and mouse would, and the clipboard in the formats the program uses.
#include "platform/Input.h"

#include "platform/Clipboard.h"
#include "platform/Screen.h"
#include "TestDesktop.h"

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;
using platformtest::Seen;

using InputTest = DesktopTest;

TEST_F(InputTest, OwnWindowsReceiveInputAsMessages) {
    OwnWindow edit;
    edit.Create(L"Edit", {10, 20, 210, 60});
    edit.seen.clear();
    KeyEvent(kVkReturn, 0x1C, 0);
    KeyEvent(kVkReturn, 0x1C, kKeyEventKeyUp);
    SetCursorPos({110, 30});
    MouseEvent(kMouseEventLeftDown | kMouseEventLeftUp, 0, 0);
    Desktop::RunPosted();
    EXPECT_EQ(edit.Only({kWmKeyDown, kWmKeyUp, kWmLButtonDown, kWmLButtonUp}),
              (std::vector<Seen>{{kWmKeyDown, kVkReturn, 0x001C0001},
                                 {kWmKeyUp, kVkReturn, static_cast<LParam>(0xC01C0001u)},
                                 {kWmLButtonDown, 0x0001, MakeLParam(100, 10)},  // the left button is down
                                 {kWmLButtonUp, 0, MakeLParam(100, 10)}}));
}

TEST_F(InputTest, ClipboardOpeningRules) {
    OwnWindow a, b;
    a.Create(L"A", {0, 0, 10, 10});
    b.Create(L"B", {0, 0, 10, 10});
    EXPECT_FALSE(SetClipboardText(L"x"));  // not open
    EXPECT_FALSE(EmptyClipboard());
    ASSERT_TRUE(OpenClipboard(a.wnd));
    EXPECT_FALSE(OpenClipboard(b.wnd));  // held by another window
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    // Emptying removes every format.
    ClipboardFormat effect = RegisterClipboardFormatName(L"Preferred DropEffect");
    ASSERT_TRUE(OpenClipboard(a.wnd));
    SetClipboardData(effect, {1, 0, 0, 0});
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(effect));
    EXPECT_FALSE(IsClipboardFormatAvailable(kCfUnicodeText));
}

// The formats an image reply uses: a file drop with its drop effect, or a bitmap.
TEST_F(InputTest, FileDropAndBitmapOnTheClipboard) {
    ClipboardFormat effect = RegisterClipboardFormatName(L"Preferred DropEffect");
    EXPECT_EQ(RegisterClipboardFormatName(L"Preferred DropEffect"), effect);
    std::wstring path = L"C:\\Quorvin\\faqdata\\images\\图片.png";
    ASSERT_TRUE(OpenClipboard(kNoWindow));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardData(kCfHDrop, MakeFileDropBlock({path})));
    ASSERT_TRUE(SetClipboardData(effect, {1, 0, 0, 0}));
    CloseClipboard();
    EXPECT_EQ(ParseFileDropBlock(GetClipboardData(kCfHDrop)), std::vector<std::wstring>{path});
    EXPECT_EQ(GetClipboardData(effect), (std::vector<std::uint8_t>{1, 0, 0, 0}));

    Bitmap picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {0xFF112233u, 0x80FFFFFFu};
    ASSERT_TRUE(OpenClipboard(kNoWindow));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardBitmap(picture));
    CloseClipboard();
    Bitmap back;
    ASSERT_TRUE(GetClipboardBitmap(back));
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.pixels, picture.pixels);
    EXPECT_FALSE(IsClipboardFormatAvailable(kCfHDrop));
}

TEST(ClipboardBlocks, DropFilesLayout) {
    // Header: offset 20, point (0, 0), not client area, wide names; then UTF-16 names, each ending
    // in a zero, and a final zero.
    auto block = MakeFileDropBlock({L"a", L"\U0001F600"});
    std::vector<std::uint8_t> expected = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                          'a', 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0, 0, 0};
    EXPECT_EQ(block, expected);
    EXPECT_EQ(ParseFileDropBlock(block), (std::vector<std::wstring>{L"a", L"\U0001F600"}));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
    };
    const std::vector<Case> malformed = {
        {"too short for the header", {20, 0, 0}},
        {"narrow names", {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 0}},
        {"offset past the end", {200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"list without its final zero", {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'a', 0}},
    };
    for (const auto& test : malformed) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(ParseFileDropBlock(test.block).empty());
    }
    EXPECT_EQ(UnicodeTextBlock(L"你"), (std::vector<std::uint8_t>{0x60, 0x4F, 0, 0}));
    EXPECT_EQ(TextOfUnicodeBlock({0x60, 0x4F, 0, 0, 'x', 0}), L"你");
}

}  // namespace
