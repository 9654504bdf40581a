// Skinned windows on the headless desktop, driven through the UI test driver.
#include "uikit/SkinWindow.h"

#include "GalleryFixture.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"
#include "platform/CodePage.h"
#include "platform/Clipboard.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessDesktop.h"
#include "uikit/Button.h"
#include "uikit/Edit.h"
#include "uikit/HeadlessCanvas.h"
#include "uikit/List.h"
#include "uikit/Tree.h"
#include "uikit/VirtualList.h"
#include "uikit/WebBrowser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using platform::headless::HeadlessDesktop;
using qvtest::UiDriver;
using uikittest::Seen;
using Seens = std::vector<Seen>;

// Every window in these tests is created with this one style, with no parent or with the owner
// passed to Create.
constexpr std::uint32_t kDialogStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                       platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;
// A message number of the test's own choosing: HandleCustomMessage records it in `custom`, and the
// posting and sending tests count and order those records.
constexpr platform::MessageId kWmPing = 4027;

// A window class over the sample skin that records what reaches it.
class GalleryWnd : public uikit::SkinWindow {
public:
    // With no log the window still runs onNotify but records nothing; the log is not owned and
    // must outlive the window.
    explicit GalleryWnd(std::wstring className, Seens* log = nullptr) : m_className(std::move(className)), m_log(log) {}

    // Runs after the log entry is added, so a handler that opens a modal dialog still has its own
    // click logged first.
    std::function<void(uikit::Notification&)> onNotify;
    std::function<void()> onFinal;
    // When set, ResponseDefaultKeyEvent reports Return as handled before the base class sees it,
    // so no default-key handling runs for it.
    bool enterDoesNothing = false;
    // Message and wParam of each kWmPing, in arrival order; the worker test checks that 200 posts
    // arrive as 1 to 200.
    std::vector<std::pair<platform::MessageId, platform::WParam>> custom;
    // The wParam of each timer message, which the timer test compares with the ids given to
    // SetTimer.
    std::vector<std::uintptr_t> timers;
    // Set by InitWindow; the first test reads it to show that the controls already exist when
    // InitWindow runs.
    bool initialised = false;
    // Tests that need another skin or a missing one change this before Create, since GetSkinFile
    // is read then.
    std::wstring skinFile = L"gallery.xml";

protected:
    std::wstring GetWindowClassName() const override { return m_className; }
    std::wstring GetSkinFile() const override { return skinFile; }
    // True only if the loaded skin has a control named "okbtn"; a skin without one leaves this
    // false.
    void InitWindow() override { initialised = FindControl(L"okbtn") != nullptr; }
    // Each element name in the skin is turned into a control by the gallery factory.
    std::unique_ptr<uikit::Control> CreateControl(const std::wstring& elementName) override {
        return m_factory.CreateControl(elementName);
    }
    // Records type, sender name, wParam and text, then calls onNotify; the sender is read without
    // a check, so every notification reaching here is expected to carry one.
    void Notify(uikit::Notification& n) override {
        if (m_log) m_log->emplace_back(n.type, n.sender->Name(), n.wParam, n.text);
        if (onNotify) onNotify(n);
    }
    // Only kWmPing and the timer message are marked handled; anything else is left unhandled for
    // the base window, and the return value is 0 either way.
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam,
                                          bool& handled) override {
        handled = false;
        if (message == kWmPing) {
            custom.emplace_back(message, wParam);
            handled = true;
        } else if (message == platform::kWmTimer) {
            timers.push_back(wParam);
            handled = true;
        }
        return 0;
    }
    // Returning true for Return is what keeps the Enter test's second press from reaching the
    // focused edit or closing the window.
    bool ResponseDefaultKeyEvent(int key) override {
        if (enterDoesNothing && key == uikit::kKeyReturn) return true;
        return SkinWindow::ResponseDefaultKeyEvent(key);
    }
    // The default-key test uses this hook to delete the heap-allocated window from inside its own
    // final message.
    void OnFinalMessage(platform::NativeWnd) override {
        if (onFinal) onFinal();
    }

private:
    std::wstring m_className;
    Seens* m_log;
    // Owned per window, so each window builds its controls from its own factory.
    uikittest::GalleryFactory m_factory;
};

// Each test starts from an empty headless desktop with a 1024 × 768 screen, a fixed work area and
// the gallery skin folder as the resource root.
class SkinWindows : public testing::Test {
protected:
    void SetUp() override {
        // Resetting first keeps windows, queued driver actions and screen settings from an earlier
        // test out of this one.
        HeadlessDesktop::Reset();
        // The work area, not the full screen, is what CenterWindow uses: (1024 − 400) / 2 = 312
        // and (728 − 600) / 2 = 64 for the 400 × 600 gallery window.
        HeadlessDesktop::SetScreen({1024, 768}, {0, 0, 1024, 728});
        // A short grace makes a modal loop with nothing left to do fail quickly, as the
        // stalled-loop test expects; the worker test raises it so the loop waits for the worker's
        // posts.
        HeadlessDesktop::SetIdleGrace(std::chrono::milliseconds(50));
        uikit::SkinWindow::SetResourceRoot(uikittest::SourceDir() + L"/");
    }
    void TearDown() override {
        // One test points the root at a temporary directory; clearing it here keeps that from
        // reaching later tests.
        uikit::SkinWindow::SetResourceRoot(L"");
        HeadlessDesktop::Reset();
    }
};

TEST_F(SkinWindows, NotificationsReachTheWindowWithTheirSenders) {
    Seens log;
    GalleryWnd wnd(L"GalleryWnd", &log);
    // Create gives kNoWindow when the skin cannot be built, and SkinError then says why, so the
    // failure message shows the reason.
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow) << testing::PrintToString(wnd.SkinError());
    EXPECT_TRUE(wnd.initialised);
    // No size is passed to Create; the 400 × 600 size comes from the skin and the window starts at
    // the origin.
    EXPECT_EQ(platform::WindowRect(wnd.GetHWND()), (platform::Rect{0, 0, 400, 600}));

    // The driver finds the window by its class name, which is why GalleryWnd takes the class name
    // in its constructor.
    UiDriver ui = UiDriver::ForWindow(L"GalleryWnd");
    ui.Click(L"okbtn");
    ui.SelectItem(L"faq_list", 1);
    // A double click shows up in the log as two itemclick notifications followed by itemdbclick,
    // all from row2.
    ui.DoubleClick(L"row2");
    ui.RightClick(L"row1");
    // Choosing the note tab logs the old option's selectchanged before the new one's, then the
    // click.
    ui.SetOption(L"noteTabBtn", true);
    // Typing focuses the edit first; each of the two characters gives its own textchanged.
    ui.Type(L"username", L"kf");
    // Return gives keydown with the key as wParam, then "return"; the log puts the edit's
    // killfocus after these and before the combo's first notification.
    ui.PressKey(uikit::kKeyReturn);
    // The combo logs dropdown twice around its itemselect, first with wParam 1 and then with 0.
    ui.SelectItem(L"typecombo", 1);
    // The link notification carries the link's target in its text field, not the words shown.
    ui.ClickLink(L"userinfo");
    // Clicking only the check box part of tree node answer2 logs selectchanged from the node
    // itself.
    ui.Click(*ui.Get<uikit::TreeNode>(L"answer2").CheckBoxPart());
    // Item 2 of the tree is node answer2: the tree logs itemselect with 2, then the node logs
    // itemclick.
    ui.SelectItem(L"faqtreeview", 2);

    // Each Seen is type, sender name, then optional wParam and text, which default when left out.
    Seens expected = {
        {L"click", L"okbtn"},
        {L"itemselect", L"faq_list", 1},
        {L"itemclick", L"row2"},
        {L"itemclick", L"row2"},
        {L"itemdbclick", L"row2"},
        {L"itemrclick", L"row1"},
        {L"selectchanged", L"faqTabBtn"},
        {L"selectchanged", L"noteTabBtn"},
        {L"click", L"noteTabBtn"},
        {L"setfocus", L"username"},
        {L"textchanged", L"username"},
        {L"textchanged", L"username"},
        {L"keydown", L"username", uikit::kKeyReturn},
        {L"return", L"username"},
        {L"killfocus", L"username"},
        {L"dropdown", L"typecombo", 1},
        {L"itemselect", L"typecombo", 1},
        {L"dropdown", L"typecombo", 0},
        {L"link", L"userinfo", 0, L"app:login"},
        {L"selectchanged", L"answer2"},
        {L"itemselect", L"faqtreeview", 2},
        {L"itemclick", L"answer2"},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(ui.Get<uikit::Edit>(L"username").Text(), L"kf");
}

TEST_F(SkinWindows, ModalWindowRunFromAHandlerDeliversItsOwnNotifications) {
    Seens outerLog;
    Seens innerLog;
    GalleryWnd outer(L"GalleryWnd", &outerLog);
    int modalResult = -1;
    // The dialog is a local of the handler, so its whole modal run, and its destruction, happen
    // inside the outer window's click notification.
    outer.onNotify = [&](uikit::Notification& n) {
        if (n.type != L"click" || n.sender->Name() != L"okbtn") return;
        GalleryWnd dialog(L"GalleryDialog", &innerLog);
        dialog.onNotify = [&](uikit::Notification& inner) {
            // Close(2) ends the modal loop, and 2 is what ShowModal then returns.
            if (inner.type == L"click" && inner.sender->Name() == L"cancelbtn") dialog.Close(2);
        };
        dialog.Create(outer.GetHWND(), L"", kDialogStyle, 0);
        // The owner was moved to 100,50 and the dialog has the same 400 × 600 size, so centring it
        // over the owner puts it exactly on top.
        dialog.CenterWindow();
        // ShowModal blocks here, inside the notification, until the dialog closes; the driver's
        // action runs in this loop.
        modalResult = dialog.ShowModal();
    };
    ASSERT_NE(outer.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    // The rect is left, top, right, bottom: a 400 × 600 window at 100,50.
    platform::MoveWindow(outer.GetHWND(), {100, 50, 500, 650});

    // The action is queued and runs once a window of class GalleryDialog appears, which happens
    // only inside the nested modal loop; the label names it in failure messages.
    UiDriver::WhenWindowAppears(L"GalleryDialog", "type and cancel", [&](UiDriver& ui) {
        // Centred over its owner, same size: exactly on top of it.
        EXPECT_EQ(platform::WindowRect(ui.Window()), (platform::Rect{100, 50, 500, 650}));
        EXPECT_FALSE(platform::IsWindowEnabled(outer.GetHWND())) << "the owner is disabled while the dialog runs";
        ui.Type(L"faqansweredit", L"你好");
        ui.Click(L"cancelbtn");
    });
    // This one click drives the whole sequence: the handler, the modal dialog, the queued action
    // and the cancel that ends it.
    UiDriver(outer).Click(L"okbtn");

    EXPECT_EQ(modalResult, 2);
    EXPECT_EQ(innerLog, (Seens{{L"setfocus", L"faqansweredit"},
                               {L"textchanged", L"faqansweredit"},
                               {L"textchanged", L"faqansweredit"},
                               {L"click", L"cancelbtn"}}));
    // The dialog's notifications go only to the dialog's own log; the outer window sees just the
    // click that opened it.
    EXPECT_EQ(outerLog, (Seens{{L"click", L"okbtn"}}));
    // Leaving the modal loop re-enables the owner that was disabled while the dialog ran.
    EXPECT_TRUE(platform::IsWindowEnabled(outer.GetHWND()));
    EXPECT_EQ(UiDriver::FindWindow(L"GalleryDialog"), platform::kNoWindow);
    // The queued action was used exactly once, leaving nothing pending on the desktop.
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
}

TEST_F(SkinWindows, DefaultKeysCloseResultsAndTheFinalMessage) {
    struct Case {
        const char* what;
        std::function<void(UiDriver&)> act;
        bool enterDoesNothing;
        int result;
    };
    // None of these cases sets enterDoesNothing; result is what ShowModal must return.
    const Case cases[] = {
        {"Escape closes with 2", [](UiDriver& ui) { ui.PressKey(uikit::kKeyEscape); }, false, 2},
        {"Close(1) from a click", [](UiDriver& ui) { ui.Click(L"okbtn"); }, false, 1},
        {"the close message without a result", [](UiDriver& ui) {
             // A close message posted with no result makes ShowModal return 0.
             platform::PostWindowMessage(ui.Window(), platform::kWmClose);
         }, false, 0},
    };
    for (const auto& c : cases) {
        Seens log;
        int finals = 0;
        // Heap-allocated so that onFinal can destroy the window through `wnd`; `raw` is used to
        // reach it until then.
        auto wnd = std::make_unique<GalleryWnd>(L"GalleryWnd", &log);
        GalleryWnd* raw = wnd.get();
        raw->enterDoesNothing = c.enterDoesNothing;
        raw->onNotify = [raw](uikit::Notification& n) {
            if (n.type == L"click" && n.sender->Name() == L"okbtn") raw->Close(1);
        };
        // The window deletes itself on its final message, as a modeless window does.
        raw->onFinal = [&finals, &wnd] {
            // Counts the final messages; each case expects exactly one, after which `wnd` must be
            // empty.
            ++finals;
            wnd.reset();
        };
        ASSERT_NE(raw->Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
        // The case's action runs once the modal loop shows the window, so every way of closing is
        // tried from inside the loop.
        UiDriver::WhenWindowAppears(L"GalleryWnd", c.what, c.act);
        EXPECT_EQ(raw->ShowModal(), c.result) << c.what;
        EXPECT_EQ(finals, 1) << c.what;
        EXPECT_EQ(wnd, nullptr) << c.what;
    }
}

// No action is queued and nothing is posted, so after the idle grace ShowModal throws instead of
// waiting forever, and it must still undo its modal state and re-enable the owner.
TEST_F(SkinWindows, ModalWindowLeftWithNothingToDoFailsAndFreesItsOwner) {
    GalleryWnd owner(L"GalleryWnd");
    ASSERT_NE(owner.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    GalleryWnd dialog(L"GalleryDialog");
    ASSERT_NE(dialog.Create(owner.GetHWND(), L"", kDialogStyle, 0), platform::kNoWindow);
    EXPECT_THROW(dialog.ShowModal(), platform::headless::ModalLoopStalled);
    EXPECT_FALSE(dialog.IsModal());
    EXPECT_TRUE(platform::IsWindowEnabled(owner.GetHWND()));
}

TEST_F(SkinWindows, WorkerPostsReachAModalWindowInOrder) {
    // The worker thread may not have started when the loop begins; a long grace keeps the loop
    // from counting as stalled while its posts are still coming.
    HeadlessDesktop::SetIdleGrace(std::chrono::milliseconds(5000));
    GalleryWnd dialog(L"GalleryDialog");
    ASSERT_NE(dialog.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    platform::NativeWnd wnd = dialog.GetHWND();
    std::thread worker([wnd] {
        // Posts come from another thread, 1 to 200 in order, followed by a close whose wParam 1
        // becomes ShowModal's result.
        for (platform::WParam i = 1; i <= 200; ++i) platform::PostWindowMessage(wnd, kWmPing, i);
        platform::PostWindowMessage(wnd, platform::kWmClose, 1);
    });
    int result = dialog.ShowModal();
    worker.join();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(dialog.custom.size(), 200u);
    // Index i must hold wParam i + 1, so any lost, doubled or reordered post fails here.
    for (size_t i = 0; i < dialog.custom.size(); ++i) EXPECT_EQ(dialog.custom[i].second, i + 1);
}

TEST_F(SkinWindows, HandlersAskTheUserThroughMessageBoxesAndMenus) {
    GalleryWnd wnd(L"GalleryWnd");
    std::vector<std::uint32_t> answers;
    wnd.onNotify = [&](uikit::Notification& n) {
        if (n.type == L"itemrclick") {
            platform::PopupMenu menu;
            // Add returns the menu, so the items and separator chain; the ids are what
            // ShowPopupMenu returns with kMenuReturnCommand.
            menu.Add(2024, L"输入该条消息").Add(2025, L"直接发送").AddSeparator().Add(2027, L"修改回复");
            // The menu runs inside the notification; the driver answers with whatever was queued
            // before the right click.
            answers.push_back(platform::ShowPopupMenu(menu, wnd.GetHWND(), {0, 0}, platform::kMenuReturnCommand));
        } else if (n.type == L"click" && n.sender->Name() == L"okbtn") {
            auto result = platform::ShowMessageBox(wnd.GetHWND(), L"确定要注销当前登录帐号吗？", L"Quorvin",
                                                   platform::MsgIcon::Question, platform::MsgButtons::YesNo);
            answers.push_back(static_cast<std::uint32_t>(result));
        }
    };
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    UiDriver ui(wnd);
    // Chooses the item by its text, so ShowPopupMenu returns 2027; the next menu is answered with
    // 0, and 0 is recorded.
    UiDriver::AnswerNextMenuItem(L"修改回复");
    ui.RightClick(L"row1");
    UiDriver::AnswerNextMenu(0);
    ui.RightClick(L"row1");
    // Only the first message box has an answer queued: Yes comes back as 6, and the second box,
    // with nothing queued, gives 7.
    UiDriver::AnswerNextMessageBox(platform::MsgResult::Yes);
    ui.Click(L"okbtn");
    ui.Click(L"okbtn");
    EXPECT_EQ(answers, (std::vector<std::uint32_t>{2027, 0, 6, 7}));
}

TEST_F(SkinWindows, HoverAndLeavingTheWindow) {
    GalleryWnd wnd(L"GalleryWnd");
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    UiDriver ui(wnd);
    std::vector<std::wstring> events;
    // The filter returns false, so the events still reach the control; it only records row2's
    // enter and leave.
    ui.Control(L"row2").AddEventFilter([&](uikit::Event& e) {
        if (e.type == uikit::EventType::MouseEnter) events.push_back(L"enter");
        if (e.type == uikit::EventType::MouseLeave) events.push_back(L"leave");
        return false;
    });
    // Hovering row2text already counts as entering row2, and moving to the placeholder counts as
    // leaving it.
    ui.Hover(L"row2text");
    ui.Hover(L"placeholder");
    EXPECT_FALSE(ui.Control(L"okbtn").IsHot());
    ui.Hover(L"okbtn");
    EXPECT_TRUE(ui.Control(L"okbtn").IsHot());
    ui.Hover(L"row2");
    // Moving the pointer off the window must also send row2 its leave and clear its hot state.
    ui.MoveAway();
    EXPECT_EQ(events, (std::vector<std::wstring>{L"enter", L"leave", L"enter", L"leave"}));
    EXPECT_FALSE(ui.Control(L"row2").IsHot());
}

TEST_F(SkinWindows, EnterGoesToTheFocusedEditUnlessTheWindowTakesIt) {
    Seens log;
    GalleryWnd wnd(L"GalleryWnd", &log);
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    UiDriver ui(wnd);
    // Typing focuses the password edit, so the first Return is its own and logs "return".
    ui.Type(L"password", L"x");
    ui.PressKey(uikit::kKeyReturn);
    wnd.enterDoesNothing = true;
    // With enterDoesNothing the window takes this Return, so no second "return" is logged and the
    // window is not closed.
    ui.PressKey(uikit::kKeyReturn);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const Seen& s) { return s.type == L"return"; }), 1);
    EXPECT_TRUE(platform::IsWindow(wnd.GetHWND()));
}

TEST_F(SkinWindows, TabMovesTheFocusInSkinOrderSkippingWhatCannotTakeIt) {
    GalleryWnd wnd(L"GalleryWnd");
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    UiDriver ui(wnd);
    // Reads the host's focus directly, so a Tab that leaves no focus shows as "(none)".
    auto focusName = [&] {
        uikit::Control* focus = wnd.Host().Focus();
        return focus ? focus->Name() : std::wstring(L"(none)");
    };
    // Presses Tab count times with the given modifiers and records the focus after each press.
    auto tabs = [&](int count, unsigned modifiers) {
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i) {
            ui.PressKey(uikit::kKeyTab, modifiers);
            names.push_back(focusName());
        }
        return names;
    };
    using Names = std::vector<std::wstring>;
    // The seventh press reaches answer_rows and the eighth wraps round to username.
    EXPECT_EQ(tabs(8, 0), (Names{L"username", L"password", L"faqansweredit", L"typecombo", L"faq_list", L"faqtreeview",
                                 L"answer_rows", L"username"}));
    // Shift reverses the order from answer_rows, where the last run ended.
    EXPECT_EQ(tabs(2, uikit::kModShift), (Names{L"answer_rows", L"faqtreeview"}));

    // Hidden (also by a tab page not shown) and disabled controls are passed over.
    ui.Get<uikit::Edit>(L"password").SetVisible(false);
    // Together with hiding password, this disables typecombo and shows tab page 1, which hides
    // faq_list, so all three drop out of the order.
    ui.Get<uikit::Control>(L"typecombo").SetEnabled(false);
    ui.Get<uikit::TabLayout>(L"switchfaqnote").SelectItem(1);
    // Clearing the focus makes the next Tab start again from the first control in skin order.
    wnd.Host().SetFocus(nullptr);
    EXPECT_EQ(tabs(4, 0), (Names{L"username", L"faqansweredit", L"faqtreeview", L"answer_rows"}));
    // Ctrl with Tab must not move the focus.
    ui.PressKey(uikit::kKeyTab, uikit::kModCtrl);
    EXPECT_EQ(focusName(), L"answer_rows") << "Ctrl+Tab is not Tab";
}

TEST_F(SkinWindows, EnterPressesTheDefaultButtonUnlessTheFocusBreaksLines) {
    qvtest::TempDir dir;
    // The skin is written under skins/default of the temporary directory, and the window finds it
    // once the resource root points at that directory.
    std::filesystem::create_directories(dir.File("skins/default"));
    dir.Write("skins/default/dialog.xml",
              R"(<Window size="200,100" defaultbutton="okbtn"><VerticalLayout>)"
              R"(<Edit name="name" height="20"/><RichEdit name="note" height="40" wantreturn="true"/>)"
              R"(<Button name="okbtn" height="20" text="OK"/></VerticalLayout></Window>)");
    // The temporary path is a UTF-8 narrow string and must be widened before it can be used as the
    // root.
    uikit::SkinWindow::SetResourceRoot(platform::NarrowToWide(platform::kCodePageUtf8, dir.Path()));
    Seens log;
    GalleryWnd wnd(L"DialogWnd", &log);
    wnd.skinFile = L"dialog.xml";
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    // The default button comes from the skin's defaultbutton attribute.
    EXPECT_EQ(wnd.DefaultButton(), L"okbtn");
    UiDriver ui(wnd);

    ui.Type(L"name", L"a");
    // An edit without wantreturn gives Enter to the default button, logged as okbtn's click.
    ui.PressKey(uikit::kKeyReturn);
    ui.Type(L"note", L"b");
    // The RichEdit has wantreturn, so Enter types a line break instead, seen as a second
    // textchanged and a trailing newline.
    ui.PressKey(uikit::kKeyReturn);
    EXPECT_EQ(ui.Get<uikit::Edit>(L"note").Text(), L"b\n") << "the line-breaking edit keeps its Enter";
    ui.Get<uikit::Control>(L"okbtn").SetEnabled(false);
    ui.Click(L"name");
    // With the default button disabled, Enter falls back to the focused edit's own "return".
    ui.PressKey(uikit::kKeyReturn);
    // With no default button at all, Enter again goes to the edit.
    wnd.SetDefaultButton(L"");
    ui.Get<uikit::Control>(L"okbtn").SetEnabled(true);
    ui.PressKey(uikit::kKeyReturn);
    // The killfocus and setfocus entries come from the driver moving the focus between the edits.
    Seens expected = {
        {L"setfocus", L"name"},     {L"textchanged", L"name"}, {L"click", L"okbtn"},
        {L"killfocus", L"name"},    {L"setfocus", L"note"},    {L"textchanged", L"note"},
        {L"textchanged", L"note"},  {L"killfocus", L"note"},   // the line break typed
        {L"setfocus", L"name"},     {L"return", L"name"},      // disabled: the edit's own Enter
        {L"return", L"name"},                              // no default button
    };
    EXPECT_EQ(log, expected);
}

TEST_F(SkinWindows, TimersCustomMessagesAndCentring) {
    GalleryWnd wnd(L"GalleryWnd");
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    wnd.CenterWindow();
    // (1024 − 400) / 2 = 312 and (728 − 600) / 2 = 64, giving 312,64 to 712,664 in the work area.
    EXPECT_EQ(platform::WindowRect(wnd.GetHWND()), (platform::Rect{312, 64, 712, 664})) << "centred in the work area";
    // Moved well off centre; centring again puts it back at x = 312.
    ASSERT_TRUE(wnd.MoveWindow(900, 500, 400, 600));
    wnd.CenterWindow();
    EXPECT_EQ(platform::WindowRect(wnd.GetHWND()).left, 312);

    // Timer 1 fires every 200 ms and timer 5 every 500 ms.
    ASSERT_TRUE(wnd.SetTimer(1, 200));
    ASSERT_TRUE(wnd.SetTimer(5, 500));
    UiDriver::AdvanceClock(1000);
    // Over 1000 ms, timer 1 fires at 200, 400, 600, 800 and 1000, and timer 5 at 500 and 1000; at
    // 1000, timer 1 comes before timer 5.
    EXPECT_EQ(wnd.timers, (std::vector<std::uintptr_t>{1, 1, 5, 1, 1, 1, 5}));
    wnd.timers.clear();
    EXPECT_TRUE(wnd.KillTimer(1));
    // Once timer 1 is killed, the next 500 ms, up to 1500, give only timer 5.
    UiDriver::AdvanceClock(500);
    EXPECT_EQ(wnd.timers, (std::vector<std::uintptr_t>{5}));

    // A posted message waits in the queue until RunPosted; the sent one is handled at once, so 7
    // comes before 8.
    EXPECT_TRUE(wnd.PostMessage(kWmPing, 7));
    EXPECT_TRUE(wnd.custom.empty()) << "posted: not yet";
    UiDriver::RunPosted();
    wnd.SendMessage(kWmPing, 8);
    EXPECT_EQ(wnd.custom, (std::vector<std::pair<platform::MessageId, platform::WParam>>{{kWmPing, 7}, {kWmPing, 8}}));
}

TEST_F(SkinWindows, BrowserClipboardAndWheelGoThroughThePlatform) {
    GalleryWnd wnd(L"GalleryWnd");
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    auto* browser = wnd.Find<uikit::WebBrowser>(L"webnote");
    // The headless desktop gives the window's web view an id; 0 would mean no view was made.
    int view = HeadlessDesktop::WebViewOf(wnd.GetHWND());
    ASSERT_NE(view, 0) << "autonavi loads the home page when the window is made";
    EXPECT_EQ(browser->Url(), L"http://127.0.0.1/note");
    // Until posted work runs, the page has not loaded, and calls report NoDocument.
    EXPECT_EQ(browser->CallFunction(L"changeCustomer", {}).status, platform::PageCallStatus::NoDocument) << "still loading";
    UiDriver::RunPosted();
    // Stands in a page function that echoes its first argument, or empty text when there are none.
    HeadlessDesktop::SetPageFunction(L"http://127.0.0.1/note", L"changeCustomer", [](const std::vector<std::wstring>& args) {
        platform::PageCallResult result;
        result.value = platform::ScriptValue::Text(args.empty() ? L"" : args[0]);
        return result;
    });
    EXPECT_EQ(browser->CallFunction(L"changeCustomer", {L"23", L"pw", L"张三"}).value.text, L"23");

    UiDriver ui(wnd);
    ui.Type(L"faqansweredit", L"复制我");
    // Ctrl+A selects all and Ctrl+C copies through the platform clipboard; End then Ctrl+V pastes
    // after the text, doubling it.
    ui.PressKey('A', uikit::kModCtrl);
    ui.PressKey('C', uikit::kModCtrl);
    EXPECT_EQ(platform::GetClipboardText(), L"复制我");
    ui.PressKey(uikit::kKeyEnd);
    ui.PressKey('V', uikit::kModCtrl);
    EXPECT_EQ(ui.Get<uikit::Edit>(L"faqansweredit").Text(), L"复制我复制我");

    auto& list = ui.Get<uikit::List>(L"faq_list");
    // Six 25-pixel rows are added to the list's own rows, enough that the list can scroll.
    for (int i = 0; i < 6; ++i) {
        auto row = std::make_unique<uikit::ListItem>();
        row->SetFixedHeight(25);
        list.Add(std::move(row));
    }
    wnd.Host().EnsureLayout();
    // The wheel message carries a screen point, so the client point 200,260 over the list is
    // converted first.
    platform::Point screen = platform::ClientToScreen(wnd.GetHWND(), {200, 260});
    // The high word of wParam holds −120, one notch down; the test expects the list to scroll by
    // 30 pixels.
    platform::SendWindowMessage(wnd.GetHWND(), platform::kWmMouseWheel, static_cast<platform::WParam>(-120) << 16,
                                platform::MakeLParam(screen.x, screen.y));
    EXPECT_EQ(list.ScrollPos(), 30);
    // Selecting item 7 scrolls it into view, which here takes the list to its end.
    ui.SelectItem(L"faq_list", 7);
    EXPECT_EQ(list.CurSel(), 7);
    EXPECT_EQ(list.ScrollPos(), list.ScrollRange());
}

TEST_F(SkinWindows, PaintMessageDrawsTheShownControls) {
    GalleryWnd wnd(L"GalleryWnd");
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    // The note tab is chosen both through its option and by setting the tab layout's page to 1.
    UiDriver(wnd).SetOption(L"noteTabBtn", true);
    wnd.Find<uikit::TabLayout>(L"switchfaqnote")->SelectItem(1);
    platform::SendWindowMessage(wnd.GetHWND(), platform::kWmPaint);
    // In the headless build the window paints on a HeadlessCanvas, which records each drawing step
    // for the test to read.
    auto* canvas = dynamic_cast<uikit::HeadlessCanvas*>(wnd.WindowCanvas());
    ASSERT_NE(canvas, nullptr);
    std::vector<std::wstring> texts;
    for (const auto& op : canvas->Ops()) {
        if (op.kind == uikit::HeadlessCanvas::OpKind::Text) texts.push_back(op.text);
    }
    auto has = [&](const std::wstring& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has(L"确定"));
    EXPECT_TRUE(has(L"备注"));
    EXPECT_FALSE(has(L"第一行")) << "the list's page is not shown";
    bool selectedFill = false;
    for (const auto& op : canvas->Ops()) {
        // A fill in this colour anywhere in the paint would mean a selected look is still drawn.
        selectedFill = selectedFill || (op.kind == uikit::HeadlessCanvas::OpKind::Fill && op.color == 0xFF0664B0u);
    }
    EXPECT_FALSE(selectedFill) << "faqTabBtn is no longer selected";
}

TEST_F(SkinWindows, DriverChoosesRowsOfAVirtualListByIndexAndWheel) {
    Seens log;
    GalleryWnd wnd(L"GalleryWnd", &log);
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    auto* rows = wnd.Find<uikit::VirtualList>(L"answer_rows");
    ASSERT_NE(rows, nullptr);
    // Each row is made on demand and named by index, so the driver can click "answer59999".
    rows->SetRowFactory([](int index) {
        auto row = std::make_unique<uikit::ListItem>();
        row->SetName(L"answer" + std::to_wstring(index));
        row->SetText(L"第" + std::to_wstring(index) + L"条");
        return row;
    });
    rows->SetRowCount(60000);
    UiDriver ui(wnd);
    // The driver must scroll the last of 60000 rows into view before clicking it, so it logs
    // selectchanged and then the row's itemclick.
    ui.SelectItem(L"answer_rows", 59999);
    ui.PressKey(uikit::kKeyUp);
    // The wheel only scrolls: it logs nothing and keeps the selection.
    ui.Wheel(L"answer_rows", 1);
    EXPECT_EQ(rows->CurSel(), 59998);
    // One notch up moves three rows of 20 pixels, 60 pixels above the end.
    EXPECT_EQ(rows->ScrollPos(), rows->ScrollRange() - 60) << "one notch up: three rows";
    Seens expected = {
        {L"selectchanged", L"answer_rows", 59999},
        {L"itemclick", L"answer59999", 59999},
        {L"selectchanged", L"answer_rows", 59998},
    };
    EXPECT_EQ(log, expected);
    // 60000 is one past the last row, so the driver refuses it.
    EXPECT_THROW(ui.SelectItem(L"answer_rows", 60000), std::logic_error);
}

TEST_F(SkinWindows, DriverRefusesWhatAUserCouldNotDo) {
    GalleryWnd wnd(L"GalleryWnd");
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    UiDriver ui(wnd);
    // The refusal shows what was on screen.
    try {
        // SendFaqBtn exists but is hidden, so a user could not click it.
        ui.Click(L"SendFaqBtn");
        ADD_FAILURE() << "a hidden button was clicked";
    } catch (const std::logic_error& e) {
        std::string what = e.what();
        // The message names the refused control, then dumps the window's controls, starting with
        // the root and its rect.
        EXPECT_EQ(what.rfind("control is hidden: \"SendFaqBtn\" in window GalleryWnd\ncontrols of window GalleryWnd:\n"
                             "VerticalLayout \"root\" [0,0,400,600]\n", 0), 0u) << what;
        // Nesting shows as indentation in the dump; a hidden control is listed with an empty rect
        // and the word hidden.
        EXPECT_NE(what.find("\n          Button \"SendFaqBtn\" [0,0,0,0] hidden\n"), std::string::npos) << what;
        EXPECT_NE(what.find("\n    Button \"okbtn\" [220,555,300,585] text=\"确定\"\n"), std::string::npos) << what;
        // The header "controls of window GalleryWnd:\n" is 31 characters; everything after it must
        // be exactly what DumpTree gives.
        EXPECT_EQ(what.substr(what.find("controls of window GalleryWnd:\n") + 31), ui.DumpTree() );
    }
    EXPECT_THROW(ui.Click(L"nosuchcontrol"), std::logic_error);
    EXPECT_THROW(ui.Click(L"SendFaqBtn"), std::logic_error) << "hidden";
    // webnote exists, but on the tab page that is not shown.
    EXPECT_THROW(ui.Click(L"webnote"), std::logic_error) << "on a page not shown";
    // The combo has no item 5.
    EXPECT_THROW(ui.SelectItem(L"typecombo", 5), std::logic_error);
    EXPECT_THROW(UiDriver::ForWindow(L"NoSuchWnd"), std::logic_error);
}

TEST_F(SkinWindows, MissingSkinRefusesTheWindow) {
    GalleryWnd wnd(L"GalleryWnd");
    wnd.skinFile = L"nosuchskin.xml";
    // A skin file that cannot be found makes Create fail, and SkinError names the file.
    EXPECT_EQ(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow);
    EXPECT_NE(wnd.SkinError().find(L"nosuchskin.xml"), std::wstring::npos);
    // With no window, ShowModal gives −1 instead of running a loop.
    EXPECT_EQ(wnd.ShowModal(), -1);
    // The failed Create leaves no top-level window behind.
    EXPECT_TRUE(platform::TopLevelWindows().empty());
}

}  // namespace
