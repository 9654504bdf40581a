// Windows: creation and destruction with their handlers, the window tree, z-order, foreground.
#include "platform/Window.h"

#include "platform/Screen.h"
#include "platform/Timer.h"
#include "TestDesktop.h"

#include <algorithm>
#include <functional>

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::ForeignWindow;
using platformtest::OwnWindow;
using platformtest::Seen;

using WindowTest = DesktopTest;

TEST_F(WindowTest, CreateReportsToHandlerAndAnswersQueries) {
    OwnWindow own;
    // Frameless, as the program's skinned windows are: the client area is the whole window.
    NativeWnd wnd = own.Create(L"LoginWnd", {100, 50, 500, 350}, kWsPopup | kWsVisible, kNoWindow, kWsExToolWindow);
    // The window rect {100,50,500,350} is 400 by 300, so the client rect starts at 0,0 with that
    // size, and the size message carries MakeLParam(400, 300).
    ASSERT_NE(wnd, kNoWindow);
    ASSERT_FALSE(own.seen.empty());
    // Create is the first message the handler sees.
    EXPECT_EQ(own.seen.front().message, kWmCreate);
    EXPECT_EQ(own.Only({kWmSize}), (std::vector<Seen>{{kWmSize, 0, MakeLParam(400, 300)}}));
    EXPECT_TRUE(IsWindow(wnd));
    EXPECT_EQ(WindowClassName(wnd), L"LoginWnd");
    EXPECT_EQ(WindowRect(wnd), (Rect{100, 50, 500, 350}));
    EXPECT_EQ(ClientRect(wnd), (Rect{0, 0, 400, 300}));
    EXPECT_EQ(WindowExStyle(wnd) & kWsExToolWindow, kWsExToolWindow);
    EXPECT_TRUE(IsWindowVisible(wnd));
    // A window created visible is activated.
    EXPECT_EQ(GetForegroundWindow(), wnd);  // created visible: activated
    EXPECT_TRUE(SetWindowTitle(wnd, L"登录"));
    EXPECT_EQ(WindowTitle(wnd), L"登录");

    OwnWindow refused;
    // Answering the create message with -1 refuses the window. Create returns kNoWindow, the
    // handler still gets kWmNcDestroy last, and no top-level window of that class remains.
    refused.react = [](MessageId m, WParam, LParam, LResult& result) {
        result = -1;
        return m == kWmCreate;
    };
    EXPECT_EQ(refused.Create(L"Refused", {0, 0, 10, 10}), kNoWindow);
    ASSERT_FALSE(refused.seen.empty());
    EXPECT_EQ(refused.seen.back().message, kWmNcDestroy);
    EXPECT_EQ(FindTopLevelWindow(L"Refused"), kNoWindow);
}

TEST_F(WindowTest, TreeOfParentsChildrenAndOwners) {
    NativeWnd frame = ForeignWindow(L"StandardWindow", L"买家", {100, 100, 700, 600});
    // Child rects are given relative to the parent. inner's rect {5,5,25,25} lies in second, which
    // sits at 50,60 in frame at 100,100, so on screen inner is {155,165,175,185}.
    NativeWnd first = ForeignWindow(L"StandardWindow", L"", {10, 20, 40, 50}, frame);
    NativeWnd second = ForeignWindow(L"SimpleBrowser", L"", {50, 60, 250, 260}, frame);
    NativeWnd inner = ForeignWindow(L"Internet Explorer_Server", L"", {5, 5, 25, 25}, second);

    // Only direct children are listed, in creation order; inner is not one of them.
    EXPECT_EQ(ChildWindows(frame), (std::vector<NativeWnd>{first, second}));
    EXPECT_EQ(ParentWindow(inner), second);
    EXPECT_EQ(FindChildWindow(frame, kNoWindow, L"simplebrowser"), second);  // class names ignore case
    // The search starts after first, and second has another class, so nothing matches.
    EXPECT_EQ(FindChildWindow(frame, first, L"StandardWindow"), kNoWindow);
    EXPECT_EQ(WindowRect(inner), (Rect{155, 165, 175, 185}));
    // second's client origin on the screen is 150,160, so the client point {1,2} becomes {151,162}
    // and back.
    EXPECT_EQ(ClientToScreen(second, {1, 2}), (Point{151, 162}));
    EXPECT_EQ(ScreenToClient(second, {151, 162}), (Point{1, 2}));
    // The deepest window under the point is answered. 160,170 lies in inner, and 120,130 lies in
    // first (110–140 by 120–150). 690,590 lies in frame alone.
    EXPECT_EQ(WindowFromPoint({160, 170}), inner);
    EXPECT_EQ(WindowFromPoint({120, 130}), first);
    EXPECT_EQ(WindowFromPoint({690, 590}), frame);

    // Children move with their parent.
    ASSERT_TRUE(MoveWindow(frame, {0, 0, 600, 500}));
    // frame moved from 100,100 to 0,0, so inner moves by 100 to {55,65,75,85}.
    EXPECT_EQ(WindowRect(inner), (Rect{55, 65, 75, 85}));

    // A pop-up created with a parent is owned by that parent's top-level window, and is its
    // "parent" as GetParent answers.
    OwnWindow popup;
    // The parent given is inner, but the owner is its top-level window, frame.
    popup.Create(L"MenuWnd", {0, 0, 50, 50}, kWsPopup, inner);
    EXPECT_EQ(OwnerWindow(popup.wnd), frame);
    EXPECT_EQ(ParentWindow(popup.wnd), frame);
    // The owned pop-up does not join frame's children, which stay first and second.
    EXPECT_TRUE(ChildWindows(frame).size() == 2u);
    // An owned overlapped window has an owner but, as GetParent says, no parent.
    OwnWindow overlapped;
    overlapped.Create(L"Tool", {0, 0, 50, 50}, kWsOverlapped, frame);
    EXPECT_EQ(OwnerWindow(overlapped.wnd), frame);
    EXPECT_EQ(ParentWindow(overlapped.wnd), kNoWindow);
}

TEST_F(WindowTest, DestroyTakesOwnedWindowsChildrenTimersAndQueuedMessages) {
    // Each tracked window records its destroy and ncdestroy messages into one shared list, so the
    // order across windows can be checked.
    std::vector<std::wstring> order;
    auto track = [&order](OwnWindow& w, const wchar_t* name) {
        w.react = [&order, name](MessageId m, WParam, LParam, LResult&) {
            if (m == kWmDestroy) order.push_back(std::wstring(name) + L" destroy");
            if (m == kWmNcDestroy) order.push_back(std::wstring(name) + L" ncdestroy");
            return false;
        };
    };
    OwnWindow main, child, owned;
    track(main, L"main");
    track(child, L"child");
    track(owned, L"owned");
    main.Create(L"quorvinWnd", {0, 0, 100, 100});
    child.Create(L"Child", {0, 0, 10, 10}, kWsChild | kWsVisible, main.wnd);
    owned.Create(L"Owned", {0, 0, 10, 10}, kWsPopup | kWsVisible, main.wnd);
    ASSERT_TRUE(SetTimer(main.wnd, 1, 100));
    ASSERT_TRUE(PostWindowMessage(main.wnd, kWmUser + 1));

    ASSERT_TRUE(DestroyNativeWindow(main.wnd));
    // The owned window is destroyed completely first. Then main gets its destroy, then the child
    // is destroyed completely, and main's ncdestroy comes last.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"owned destroy", L"owned ncdestroy", L"main destroy",
                                                L"child destroy", L"child ncdestroy", L"main ncdestroy"}));
    for (NativeWnd wnd : {main.wnd, child.wnd, owned.wnd}) EXPECT_FALSE(IsWindow(wnd));
    EXPECT_FALSE(DestroyNativeWindow(main.wnd));
    EXPECT_FALSE(PostWindowMessage(main.wnd, kWmUser));

    size_t seenBefore = main.seen.size();
    // A thousand milliseconds would fire the 100 ms timer ten times and deliver the queued
    // message, yet main sees nothing more.
    Desktop::AdvanceClock(1000);
    EXPECT_EQ(main.seen.size(), seenBefore);  // neither the timer nor the queued message came
}

TEST_F(WindowTest, CloseByDefaultDestroysEvenFromInsideTheHandler) {
    OwnWindow own;
    own.Create(L"Dialog", {0, 0, 10, 10});
    // The close message reaches the default handling when it is delivered, which destroys the
    // window; kWmNcDestroy is the last message seen.
    ASSERT_TRUE(PostWindowMessage(own.wnd, kWmClose));
    Desktop::RunPosted();
    EXPECT_FALSE(IsWindow(own.wnd));
    EXPECT_EQ(own.seen.back().message, kWmNcDestroy);
}

TEST_F(WindowTest, ZOrderPlacement) {
    NativeWnd a = ForeignWindow(L"A", L"", {0, 0, 10, 10});
    NativeWnd b = ForeignWindow(L"B", L"", {0, 0, 10, 10});
    NativeWnd c = ForeignWindow(L"C", L"", {0, 0, 10, 10});
    NativeWnd bar = ForeignWindow(L"Bar", L"", {0, 0, 10, 10});
    // The foreground window is kept so the end can check that placement without kSwpNoActivate in
    // the cases activated nothing.
    const NativeWnd foreground = GetForegroundWindow();
    // Newest on top: bar, c, b, a.
    struct Case {
        const char* name;
        NativeWnd wnd;
        NativeWnd insertAfter;
        std::vector<NativeWnd> expected;
        bool topmost;
    };
    // Each case starts from the order the previous case left. For example, c at kInsertTop goes to
    // the top of the normal band, under the topmost a. Inserting bar after the topmost a makes bar
    // topmost too. When a loses topmost, it goes to the top of the normal band under bar, which is
    // still topmost.
    const std::vector<Case> cases = {
        {"directly behind a window", bar, b, {c, b, bar, a}, false},
        {"to the bottom", c, kInsertBottom, {b, bar, a, c}, false},
        {"topmost stays above", a, kInsertTopmost, {a, b, bar, c}, true},
        {"top of the normal band stays below topmost", c, kInsertTop, {a, c, b, bar}, false},
        {"behind a topmost window joins its band", bar, a, {a, bar, c, b}, true},
        {"no longer topmost", a, kInsertNoTopmost, {bar, a, c, b}, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(SetWindowPos(test.wnd, test.insertAfter, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate));
        EXPECT_EQ(platformtest::ZOrderOf({a, b, c, bar}), test.expected);
        EXPECT_EQ((WindowExStyle(test.wnd) & kWsExTopmost) != 0, test.topmost);
    }
    // 0x7777 is no window, so the placement fails.
    EXPECT_FALSE(SetWindowPos(a, 0x7777, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize));  // no such window
    EXPECT_EQ(GetForegroundWindow(), foreground);  // nothing above asked for activation
}

TEST_F(WindowTest, MoveAndSizeReachTheHandler) {
    OwnWindow own;
    own.Create(L"Bar", {0, 0, 100, 32}, kWsPopup | kWsVisible);
    own.seen.clear();
    // A move with a resize sends the new position, then the new size, each packed into lParam.
    ASSERT_TRUE(SetWindowPos(own.wnd, kInsertTop, 6, 495, 588, 32, kSwpNoActivate | kSwpShowWindow));
    EXPECT_EQ(own.Only({kWmMove, kWmSize}),
              (std::vector<Seen>{{kWmMove, 0, MakeLParam(6, 495)}, {kWmSize, 0, MakeLParam(588, 32)}}));
    own.seen.clear();
    ASSERT_TRUE(SetWindowPos(own.wnd, kInsertTop, -1000, -1000, 0, 0, kSwpNoSize | kSwpNoActivate));
    // kSwpNoSize keeps 588 by 32, so the right edge is -1000+588 = -412 and the bottom is -1000+32
    // = -968. The negative x survives packing into lParam, and no size message is sent.
    EXPECT_EQ(WindowRect(own.wnd), (Rect{-1000, -1000, -412, -968}));
    EXPECT_EQ(PointX(own.Only({kWmMove}).at(0).lParam), -1000);
    EXPECT_TRUE(own.Only({kWmSize}).empty());
}

TEST_F(WindowTest, ForegroundFollowsActivationRules) {
    NativeWnd chat = ForeignWindow(L"WeChatMainWndForPC", L"张三", {100, 100, 700, 600});
    // Creating a foreign window does not take the foreground.
    EXPECT_NE(GetForegroundWindow(), chat);  // another program's new window takes nothing
    ASSERT_TRUE(SetForegroundWindow(chat));
    EXPECT_EQ(GetForegroundWindow(), chat);

    OwnWindow bar;
    // The window is created hidden and shown without activation, so chat stays in the foreground.
    bar.Create(L"MiniChatWindow", {0, 0, 10, 10}, kWsPopup, kNoWindow, kWsExToolWindow);
    ShowNativeWindow(bar.wnd, ShowCommand::ShowNoActivate);
    EXPECT_EQ(GetForegroundWindow(), chat);

    // Disabled, the bar comes to the top without taking the foreground; enabled, it takes it.
    EXPECT_FALSE(EnableWindow(bar.wnd, false));
    EXPECT_FALSE(IsWindowEnabled(bar.wnd));
    ASSERT_TRUE(BringWindowToTop(bar.wnd));
    EXPECT_EQ(platformtest::ZOrderOf({chat, bar.wnd}).front(), bar.wnd);
    EXPECT_EQ(GetForegroundWindow(), chat);
    EXPECT_TRUE(EnableWindow(bar.wnd, true));
    ASSERT_TRUE(BringWindowToTop(bar.wnd));
    EXPECT_EQ(GetForegroundWindow(), bar.wnd);
    // The activation message has wParam 1 and, as lParam, the window that lost activation, chat.
    EXPECT_EQ(bar.Only({kWmActivate}).back(), (Seen{kWmActivate, 1, static_cast<LParam>(chat)}));

    // A dialog owned by the bar: hiding it gives the foreground back to its owner.
    OwnWindow dialog;
    // A visible dialog owned by the bar takes both the foreground and the focus on creation.
    dialog.Create(L"Dialog", {0, 0, 10, 10}, kWsPopup | kWsVisible, bar.wnd);
    EXPECT_EQ(GetForegroundWindow(), dialog.wnd);
    EXPECT_EQ(GetFocus(), dialog.wnd);
    EXPECT_TRUE(ShowNativeWindow(dialog.wnd, ShowCommand::Hide));
    EXPECT_FALSE(IsWindowVisible(dialog.wnd));
    EXPECT_EQ(GetForegroundWindow(), bar.wnd);

    // Destroying the foreground window hands it to the next visible window.
    DestroyNativeWindow(bar.wnd);
    // The foreground and the focus go to the next visible window, chat.
    EXPECT_EQ(GetForegroundWindow(), chat);
    EXPECT_EQ(GetFocus(), chat);
}

TEST_F(WindowTest, BringToFrontFromEveryWayOutOfSight) {
    const NativeWnd chat = ForeignWindow(L"ChatWnd", L"张三", {100, 100, 700, 600});
    OwnWindow panel;
    const Rect home{50, 60, 350, 460};
    panel.Create(L"FaqListWnd", home, kWsPopup | kWsVisible | kWsCaption | kWsSysMenu | kWsMinimizeBox);
    const Rect work = WorkArea();
    // The off-screen case expects the window centred in the work area at its home size.
    const int left = work.left + (work.Width() - home.Width()) / 2;
    const int top = work.top + (work.Height() - home.Height()) / 2;
    const Rect centred{left, top, left + home.Width(), top + home.Height()};
    // Each case puts the panel out of sight in its own way. BringWindowToFront must then leave it
    // visible, not minimised, above chat, in the foreground and focused. Only the off-screen case
    // moves it; the others keep its home rect.
    const struct {
        const char* name;
        std::function<void()> hide;
        Rect expected;
    } cases[] = {
        {"behind another program's window", [] {}, home},
        {"hidden", [&] { ShowNativeWindow(panel.wnd, ShowCommand::Hide); }, home},
        {"minimised", [&] { ShowNativeWindow(panel.wnd, ShowCommand::Minimize); }, home},
        {"parked off screen",
         [&] { SetWindowPos(panel.wnd, kInsertTop, -1000, -1000, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate); },
         centred},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.hide();
        ASSERT_TRUE(SetForegroundWindow(chat));
        ASSERT_TRUE(BringWindowToFront(panel.wnd));
        EXPECT_TRUE(IsWindowVisible(panel.wnd));
        EXPECT_EQ(WindowStyle(panel.wnd) & kWsMinimize, 0u);
        EXPECT_EQ(WindowRect(panel.wnd), c.expected);
        EXPECT_EQ(platformtest::ZOrderOf({chat, panel.wnd}).front(), panel.wnd);
        EXPECT_EQ(GetForegroundWindow(), panel.wnd);
        EXPECT_EQ(GetFocus(), panel.wnd);
        // The cases share one panel, so it is put back at home before the next case.
        MoveWindow(panel.wnd, home);
    }
    const NativeWnd gone = panel.wnd;
    DestroyNativeWindow(gone);
    // A destroyed handle cannot be brought to the front.
    EXPECT_FALSE(BringWindowToFront(gone));
}

TEST_F(WindowTest, FocusMovesWithinAndAcrossWindows) {
    OwnWindow top, edit;
    top.Create(L"Dialog", {0, 0, 100, 100});
    edit.Create(L"Edit", {0, 0, 50, 20}, kWsChild | kWsVisible, top.wnd);
    NativeWnd chat = ForeignWindow(L"ChatWnd", L"", {200, 0, 700, 400});

    // SetFocus answers the window that had the focus, top, which was focused on creation.
    EXPECT_EQ(SetFocus(edit.wnd), top.wnd);
    EXPECT_EQ(GetFocus(), edit.wnd);
    // The window losing focus is told who gains it in wParam, and the window gaining focus is told
    // who lost it.
    EXPECT_EQ(top.Only({kWmKillFocus}).back().wParam, edit.wnd);
    EXPECT_EQ(edit.Only({kWmSetFocus}).back().wParam, top.wnd);

    // Focusing a window of another top-level window activates that one.
    SetFocus(chat);
    // Focusing chat activates it. The edit's one kill-focus message is the earlier one, so it gets
    // no second message when chat is focused.
    EXPECT_EQ(GetForegroundWindow(), chat);
    EXPECT_EQ(edit.Only({kWmKillFocus}).size(), 1u);

    // A child hidden with its focus gives the focus back to the foreground window.
    SetFocus(edit.wnd);
    ShowNativeWindow(edit.wnd, ShowCommand::Hide);
    // Hiding the focused child gives the focus back to its top-level window, top.
    EXPECT_EQ(GetFocus(), top.wnd);
}

}  // namespace
