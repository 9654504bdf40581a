// Skinned pop-up menus on the headless desktop: choosing, sub-menus, closing without a choice,
// disabled and ticked entries, placement at the screen's edges.
#include "ui/CMenuWnd.h"

#include "platform/CodePage.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessDesktop.h"
#include "support/UiDriver.h"
#include "uikit/ControlHost.h"
#include "uikit/HeadlessCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::headless::HeadlessDesktop;
using qvtest::UiDriver;

// The screen is 1280 by 1024 but the work area stops at 984. The placement test checks every menu
// rectangle against this area, and its points 1279 and 983 are the area's last pixels.
const platform::Rect kWorkArea{0, 0, 1280, 984};

// A window with an edit that opens menus, as an editor does; it records the menu commands it hears.
class OwnerWnd : public uikit::SkinWindow {
public:
    // Notify appends in arrival order, and tests compare the whole vector. A notification sent
    // twice or for the wrong entry fails them; an expected value looks like
    // "answeredit:Menu_Copy".
    std::vector<std::wstring> commands;  // "sender:user data" of every "menu_msg"

protected:
    std::wstring GetWindowClassName() const override { return L"MenuOwnerWnd"; }
    // An empty skin file name leaves the layout to BuildSkin's inline text.
    std::wstring GetSkinFile() const override { return L""; }
    uikit::SkinResult BuildSkin(uikit::SkinBuilder& builder) override {
        // Open passes the edit named answeredit to Init. It becomes the sender of every menu
        // notification, and its user data receives the chosen entry's name.
        return builder.BuildFromText(R"(<Window size="400,300"><VerticalLayout name="root">
            <RichEdit name="answeredit" height="100"/><Button name="okbtn" height="30" text="ok"/>
            </VerticalLayout></Window>)");
    }
    void Notify(uikit::Notification& n) override {
        // Only menu notifications are recorded; clicks and any other notifications from the skin
        // are ignored.
        if (n.type == uikit::kNotifyMenu) commands.push_back(n.sender->Name() + L":" + n.text);
    }
};

// A menu written inline: an entry with a sub-menu between two plain ones.
const wchar_t kNestedMenu[] = LR"(<Window><Font id="0" name="x" size="12" default="true"/>
  <Menu name="menu" width="100" inset="1,2,1,2">
    <MenuElement name="Menu_Open" text="打开" height="20"/>
    <MenuElement name="Menu_More" text="更多" height="20" arrowimg="menu/arrow.png">
      <MenuElement name="Sub_A" text="甲" height="20" checked="true" checkimg="menu/check.png"/>
      <MenuElement name="Sub_B" text="乙" height="20" checkimg="menu/check.png"/>
    </MenuElement>
    <MenuElement name="Menu_Last" text="最后" height="20"/>
  </Menu></Window>)";

// Each test gets a freshly reset headless desktop with a fixed screen and an open owner window.
// TearDown then checks that the test left no menu registered, so every test must close what it
// opens.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting before SetScreen means windows and foreground state left by an earlier test
        // cannot change where a menu opens or what it counts as on screen.
        HeadlessDesktop::Reset();
        HeadlessDesktop::SetScreen({1280, 1024}, kWorkArea);
        // Resource paths such as SendEditMenu.xml and menu/check.png resolve under the source
        // directory. The UTF-8 build string is widened because the skin code takes wide paths.
        uikit::SkinWindow::SetResourceRoot(platform::NarrowToWide(platform::kCodePageUtf8, QV_SOURCE_DIR "/"));
        // Failing here aborts the test before its body, since every test needs the owner's edit as
        // the menu's sender.
        ASSERT_NE(m_owner.Create(platform::kNoWindow, L"", platform::kWsPopup | platform::kWsVisible, 0, {100, 100, 500, 400}),
                  platform::kNoWindow);
    }

    void TearDown() override {
        // Posted messages are run first so menus that are closing finish before the receiver count
        // is read. A count above zero means a menu was left open.
        UiDriver::RunPosted();
        EXPECT_EQ(MenuObserver().ReceiverCount(), 0u) << "a menu is still open";
        // Menus still open go with their owner, each deleting itself.
        platform::DestroyNativeWindow(m_owner.GetHWND());
        HeadlessDesktop::Reset();
    }

    // Init receives the source, its type, the owner's edit and the point for the menu's top-left
    // corner. On failure the menu is deleted here and nullptr is returned. A menu that opened is
    // never deleted by a test; it goes away when it closes.
    CMenuWnd* Open(const std::wstring& xml, const std::wstring& type, int x, int y) {
        auto* menu = new CMenuWnd();
        if (menu->Init(nullptr, xml, type, m_owner.FindControl(L"answeredit"), x, y)) return menu;
        delete menu;
        return nullptr;
    }

    // Every menu window on screen, top of the z-order first.
    static std::vector<platform::NativeWnd> MenuWindows() {
        // Only visible windows of the menu class count, so a menu that is hidden but not yet
        // destroyed is not reported as open.
        std::vector<platform::NativeWnd> menus;
        for (platform::NativeWnd wnd : platform::TopLevelWindows()) {
            if (platform::WindowClassName(wnd) == L"MenuWnd" && platform::IsWindowVisible(wnd)) menus.push_back(wnd);
        }
        return menus;
    }

    OwnerWnd m_owner;
};

TEST_F(MenuTest, EditMenuChoiceReachesTheOwnerAsMenuMsg) {
    CMenuWnd* menu = Open(L"SendEditMenu.xml", CMenuWnd::kSourceFile, 200, 150);
    ASSERT_NE(menu, nullptr) << "SendEditMenu.xml does not open";
    platform::NativeWnd wnd = menu->GetHWND();
    // Each pair is an entry name and the text the file gives it; missing entries stop the test
    // before any click.
    const std::vector<std::pair<std::wstring, std::wstring>> entries = {
        {L"Menu_Cut", L"剪切"}, {L"Menu_Copy", L"复制"}, {L"Menu_Paste", L"粘贴"},
        {L"Menu_SelAll", L"全选"}, {L"Menu_SaveAs", L"另存为..."}};
    for (const auto& [name, text] : entries) {
        CMenuElementUI* entry = menu->FindElement(name);
        ASSERT_NE(entry, nullptr) << platform::WideToNarrow(platform::kCodePageUtf8, name);
        EXPECT_EQ(entry->Text(), text);
    }
    EXPECT_EQ(platform::WindowClassName(wnd), L"MenuWnd");
    EXPECT_TRUE(platform::WindowStyle(wnd) & platform::kWsPopup);
    EXPECT_EQ(platform::WindowExStyle(wnd) & (platform::kWsExToolWindow | platform::kWsExTopmost),
              platform::kWsExToolWindow | platform::kWsExTopmost);
    EXPECT_EQ(platform::OwnerWindow(wnd), m_owner.GetHWND());
    EXPECT_EQ(platform::GetForegroundWindow(), wnd);
    platform::Rect rect = platform::WindowRect(wnd);
    // The menu's top-left corner lands exactly on the point given to Init when the menu fits on
    // screen there.
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 150);
    // Sized to its entries: five of 24 pixels, the separator with its padding, the inset.
    EXPECT_EQ(rect.Width(), 136);
    EXPECT_EQ(rect.Height(), 4 + 5 * 24 + 9 + 4);

    // The checks follow RunPosted so anything the click posted is handled first. The menu must be
    // gone, and exactly one command must have been delivered.
    UiDriver::ForWindow(L"MenuWnd").Click(L"Menu_Copy");
    UiDriver::RunPosted();
    EXPECT_TRUE(MenuWindows().empty());
    EXPECT_EQ(m_owner.commands, std::vector<std::wstring>{L"answeredit:Menu_Copy"});
    // Besides the notification, the chosen entry's name is stored as the edit's user data.
    EXPECT_EQ(m_owner.FindControl(L"answeredit")->UserData(), L"Menu_Copy");
}

TEST_F(MenuTest, KeyboardChoosesTheSelectedEntry) {
    CMenuWnd* menu = Open(L"SendEditMenu.xml", CMenuWnd::kSourceFile, 200, 150);
    ASSERT_NE(menu, nullptr);
    UiDriver driver = UiDriver::ForWindow(L"MenuWnd");
    // Nothing is selected on opening. The first Down selects Menu_Cut, the second selects
    // Menu_Copy, and Return chooses it.
    driver.PressKey(uikit::kKeyDown);
    driver.PressKey(uikit::kKeyDown);
    driver.PressKey(uikit::kKeyReturn);
    UiDriver::RunPosted();
    EXPECT_TRUE(MenuWindows().empty());
    EXPECT_EQ(m_owner.commands, std::vector<std::wstring>{L"answeredit:Menu_Copy"});
}

TEST_F(MenuTest, DisabledEntriesCannotBeChosen) {
    CMenuWnd* menu = Open(L"SendEditMenu.xml", CMenuWnd::kSourceFile, 200, 150);
    ASSERT_NE(menu, nullptr);
    // EnableElement reports whether the name was found; an unknown name changes nothing and
    // returns false.
    EXPECT_TRUE(menu->EnableElement(L"Menu_SaveAs", false));
    EXPECT_FALSE(menu->EnableElement(L"Menu_Nothing", false));
    UiDriver driver = UiDriver::ForWindow(L"MenuWnd");
    driver.Click(L"Menu_SaveAs");
    UiDriver::RunPosted();
    // Clicking the disabled entry neither closes the menu nor sends a command.
    ASSERT_EQ(MenuWindows().size(), 1u);
    // Selected by the keyboard, Enter on it does nothing either.
    driver.PressKey(uikit::kKeyEnd);
    // End still selects the disabled last entry, so selection and choosing are checked apart.
    ASSERT_EQ(menu->Menu()->SelectedElement(), menu->FindElement(L"Menu_SaveAs"));
    driver.PressKey(uikit::kKeyReturn);
    UiDriver::RunPosted();
    EXPECT_EQ(MenuWindows().size(), 1u);
    EXPECT_TRUE(m_owner.commands.empty());
    // Escape closes the menu so TearDown finds nothing open.
    driver.PressKey(uikit::kKeyEscape);
}

TEST_F(MenuTest, SubMenuOpensBesideItsEntryAndItsChoiceReachesTheOwner) {
    // With kSourceText the string is the menu markup itself rather than a file name.
    CMenuWnd* menu = Open(kNestedMenu, CMenuWnd::kSourceText, 300, 200);
    ASSERT_NE(menu, nullptr);
    platform::Rect top = platform::WindowRect(menu->GetHWND());
    EXPECT_EQ(top.Height(), 2 + 3 * 20 + 2) << "sub-menu entries take no room in the parent";
    CMenuElementUI* more = menu->FindElement(L"Menu_More");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->HasSubMenu());

    // Clicking an entry with a sub-menu opens a second menu window instead of choosing the entry.
    UiDriver(menu->GetHWND()).Click(L"Menu_More");
    std::vector<platform::NativeWnd> menus = MenuWindows();
    ASSERT_EQ(menus.size(), 2u);
    // The sub-menu is above its parent in the z-order, so it comes first.
    platform::NativeWnd sub = menus.front();
    EXPECT_EQ(platform::OwnerWindow(sub), menu->GetHWND());
    EXPECT_EQ(platform::GetForegroundWindow(), sub);
    platform::Rect subRect = platform::WindowRect(sub);
    EXPECT_EQ(subRect.left, top.right);
    // The menu opened at y 200. Its inset of 2 and the 20-pixel first entry put Menu_More at 222.
    // The sub-menu's top at 220 plus its own inset of 2 also gives 222.
    EXPECT_EQ(subRect.top, top.top + 2 + 20 - 2) << "first sub-entry level with its parent entry";
    EXPECT_EQ(subRect.Height(), 2 + 2 * 20 + 2);
    EXPECT_TRUE(more->IsSubMenuOpen());
    EXPECT_EQ(menu->FindElement(L"Sub_B"), nullptr) << "lent to the sub-menu";

    // Escape closes the sub-menu only; its entries go back into the parent entry.
    UiDriver(sub).PressKey(uikit::kKeyEscape);
    UiDriver::RunPosted();
    ASSERT_EQ(MenuWindows(), std::vector<platform::NativeWnd>{menu->GetHWND()});
    EXPECT_EQ(platform::GetForegroundWindow(), menu->GetHWND());
    EXPECT_FALSE(more->IsSubMenuOpen());
    ASSERT_NE(menu->FindElement(L"Sub_B"), nullptr);
    // Returned entries are hidden again, which keeps the parent at its three-entry height.
    EXPECT_FALSE(menu->FindElement(L"Sub_B")->IsVisible());

    // Opened again, its choice closes both menus and reaches the owner.
    UiDriver(menu->GetHWND()).Click(L"Menu_More");
    // Sub_B lives in the sub-menu while it is open, so the click lands there. Choosing it closes
    // the parent as well.
    UiDriver::ForWindow(L"MenuWnd").Click(L"Sub_B");
    UiDriver::RunPosted();
    EXPECT_TRUE(MenuWindows().empty());
    EXPECT_EQ(m_owner.commands, std::vector<std::wstring>{L"answeredit:Sub_B"});
}

TEST_F(MenuTest, ChoosingAnotherEntryClosesTheOpenSubMenu) {
    CMenuWnd* menu = Open(kNestedMenu, CMenuWnd::kSourceText, 300, 200);
    ASSERT_NE(menu, nullptr);
    UiDriver driver(menu->GetHWND());
    driver.Click(L"Menu_More");
    driver.Click(L"Menu_More");  // the same entry again: one sub-menu, not two
    ASSERT_EQ(MenuWindows().size(), 2u);
    // A plain entry in the parent is chosen even while a sub-menu is open, and both windows close.
    driver.Click(L"Menu_Last");
    UiDriver::RunPosted();
    EXPECT_TRUE(MenuWindows().empty());
    EXPECT_EQ(m_owner.commands, std::vector<std::wstring>{L"answeredit:Menu_Last"});
}

TEST_F(MenuTest, EscapeOrTheFocusLeavingClosesEveryMenuWithoutACommand) {
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer. Each case gets the owner
        // window in case it needs it.
        void (*act)(platform::NativeWnd owner);
    };
    const Case cases[] = {
        {"Escape in the top menu", [](platform::NativeWnd) {
             // back() is the lowest menu in the z-order, the parent. Escape there closes the whole
             // chain, unlike Escape in a sub-menu.
             UiDriver(MenuWindows().back()).PressKey(uikit::kKeyEscape);
         }},
        {"click on the owner window", [](platform::NativeWnd owner) { platform::SetForegroundWindow(owner); }},
        {"click on another program", [](platform::NativeWnd) {
             // A window of another program is added to the headless desktop and made foreground,
             // taking activation from every menu.
             HeadlessDesktop::SetForeground(
                 HeadlessDesktop::AddForeignWindow(L"Notepad", L"x", {0, 0, 50, 50}));
         }},
        {"focus to nothing", [](platform::NativeWnd) { platform::SetFocus(platform::kNoWindow); }},
    };
    // Each case opens a fresh menu with its sub-menu showing. A failed ASSERT skips the remaining
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMenuWnd* menu = Open(kNestedMenu, CMenuWnd::kSourceText, 300, 200);
        ASSERT_NE(menu, nullptr);
        UiDriver(menu->GetHWND()).Click(L"Menu_More");
        ASSERT_EQ(MenuWindows().size(), 2u);
        c.act(m_owner.GetHWND());
        UiDriver::RunPosted();
        EXPECT_TRUE(MenuWindows().empty());
        EXPECT_EQ(MenuObserver().ReceiverCount(), 0u);
        EXPECT_TRUE(m_owner.commands.empty());
        // No choice was made, so the edit's user data keeps its empty value.
        EXPECT_EQ(m_owner.FindControl(L"answeredit")->UserData(), L"");
    }
}

TEST_F(MenuTest, ContextMenuAndButtonUpInsideAreSwallowed) {
    CMenuWnd* menu = Open(L"SendEditMenu.xml", CMenuWnd::kSourceFile, 200, 150);
    ASSERT_NE(menu, nullptr);
    UiDriver driver(menu->GetHWND());
    // The right button that opened the menu comes up over it: no choice, no other menu.
    driver.RightClick(L"Menu_Paste");
    // The point 210,160 lies inside the menu opened at 200,150. The context-menu request arrives
    // over the menu itself and must not open another one.
    platform::SendWindowMessage(menu->GetHWND(), platform::kWmContextMenu, menu->GetHWND(), platform::MakeLParam(210, 160));
    UiDriver::RunPosted();
    EXPECT_EQ(MenuWindows().size(), 1u);
    EXPECT_TRUE(m_owner.commands.empty());
    driver.PressKey(uikit::kKeyEscape);
}

TEST_F(MenuTest, TickedEntriesShowTheirCheckImage) {
    struct Case {
        const wchar_t* value;
        bool checked;
    };
    // Only the exact lowercase "true" ticks an entry; "True", "1" and an empty value leave it
    // unticked.
    for (const Case& c : {Case{L"true", true}, Case{L"false", false}, Case{L"True", false}, Case{L"1", false},
                          Case{L"", false}}) {
        // A standalone element, outside any menu, is enough to test attribute parsing.
        CMenuElementUI entry;
        entry.SetAttribute(L"checked", c.value);
        EXPECT_EQ(entry.IsChecked(), c.checked) << platform::WideToNarrow(platform::kCodePageUtf8, c.value);
    }

    CMenuWnd* menu = Open(kNestedMenu, CMenuWnd::kSourceText, 300, 200);
    ASSERT_NE(menu, nullptr);
    UiDriver(menu->GetHWND()).Click(L"Menu_More");
    UiDriver sub = UiDriver::ForWindow(L"MenuWnd");
    // Paints the sub-menu's controls onto a fresh recording canvas and collects the rectangles of
    // every check image drawn. One rectangle is expected per ticked entry, covering that entry's
    // whole rectangle.
    auto checkImages = [&] {
        uikit::HeadlessCanvas canvas;
        sub.Skin().Host().Paint(canvas);
        std::vector<uikit::Rect> at;
        for (const auto& op : canvas.Ops()) {
            if (op.kind == uikit::HeadlessCanvas::OpKind::Image && op.text.find(L"check.png") != std::wstring::npos) {
                at.push_back(op.rect);
            }
        }
        return at;
    };
    std::vector<uikit::Rect> ticks = checkImages();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], sub.Control(L"Sub_A").GetRect());
    // Changing the ticks takes effect at the next paint without reopening the menu.
    sub.Get<CMenuElementUI>(L"Sub_A").SetChecked(false);
    sub.Get<CMenuElementUI>(L"Sub_B").SetChecked(true);
    ticks = checkImages();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], sub.Control(L"Sub_B").GetRect());
    // Escape in the sub-menu closes only it, so the parent needs its own Escape.
    sub.PressKey(uikit::kKeyEscape);
    UiDriver(menu->GetHWND()).PressKey(uikit::kKeyEscape);
}

TEST_F(MenuTest, MenusNearTheScreenEdgeStayInsideTheWorkArea) {
    // Bottom-right corner, right edge, bottom edge, off the top-left and beyond the screen: each
    // forces the menu and its sub-menu to be moved.
    const platform::Point points[] = {{1279, 983}, {1279, 10}, {10, 983}, {-40, -40}, {1500, 2000}};
    for (platform::Point pt : points) {
        SCOPED_TRACE(std::to_string(pt.x) + "," + std::to_string(pt.y));
        CMenuWnd* menu = Open(kNestedMenu, CMenuWnd::kSourceText, pt.x, pt.y);
        ASSERT_NE(menu, nullptr);
        UiDriver(menu->GetHWND()).Click(L"Menu_More");
        for (platform::NativeWnd wnd : MenuWindows()) {
            platform::Rect r = platform::WindowRect(wnd);
            // A rectangle equal to its intersection with the work area lies wholly inside it.
            EXPECT_EQ(r.Intersect(kWorkArea), r);
        }
        // Handing the foreground to the owner closes every menu before the next point is tried.
        platform::SetForegroundWindow(m_owner.GetHWND());
        UiDriver::RunPosted();
    }
    // At the right edge the sub-menu opens on the left of its parent.
    CMenuWnd* menu = Open(kNestedMenu, CMenuWnd::kSourceText, kWorkArea.right - 100, 300);
    ASSERT_NE(menu, nullptr);
    platform::Rect top = platform::WindowRect(menu->GetHWND());
    // The parent ends at the work area's right edge, leaving no room on its right for the
    // sub-menu.
    EXPECT_EQ(top.right, kWorkArea.right);
    UiDriver(menu->GetHWND()).Click(L"Menu_More");
    EXPECT_EQ(platform::WindowRect(MenuWindows().front()).right, top.left);
    platform::SetForegroundWindow(m_owner.GetHWND());
}

TEST_F(MenuTest, BadSourcesOpenNothing) {
    // A missing file, unclosed markup, markup without a Menu element and an unknown source type
    // each make Init fail. Open then deletes the menu.
    EXPECT_EQ(Open(L"NoSuchMenu.xml", CMenuWnd::kSourceFile, 10, 10), nullptr);
    EXPECT_EQ(Open(L"<Window><Menu>", CMenuWnd::kSourceText, 10, 10), nullptr);
    EXPECT_EQ(Open(L"<Window><VerticalLayout/></Window>", CMenuWnd::kSourceText, 10, 10), nullptr);
    EXPECT_EQ(Open(L"SendEditMenu.xml", L"resource", 10, 10), nullptr);
    EXPECT_TRUE(MenuWindows().empty());
}

// The menu's message carries a pointer through the queue: the window acts on it only when it names
// one of its own controls.
TEST_F(MenuTest, AMenuMessageNamingNoControlOfTheWindowIsIgnored) {
    uikit::Control stray;
    // The first message names a control that is not in the owner's tree; the second carries a
    // plain integer. Neither may produce a command.
    platform::PostWindowMessage(m_owner.GetHWND(), platform::kWmMenuChosen, 0, reinterpret_cast<platform::LParam>(&stray));
    platform::PostWindowMessage(m_owner.GetHWND(), platform::kWmMenuChosen, 0, 12345);
    UiDriver::RunPosted();
    EXPECT_TRUE(m_owner.commands.empty());
}

}  // namespace
