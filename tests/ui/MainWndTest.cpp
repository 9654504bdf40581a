// The main window: the invisible hub with its tray icon, menu, timers and deferred deliveries.
#include "UiWorld.h"

#include "app/Settings.h"
#include "chat/ChatDocking.h"
#include "chat/ChatTarget.h"
#include "platform/Clipboard.h"
#include "platform/Message.h"
#include "platform/MessageLoop.h"
#include "platform/PopupMenu.h"
#include "platform/Window.h"
#include "support/UiDriver.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CMainWnd.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "uikit/Event.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using platform::headless::EventKind;
using platform::headless::HeadlessDesktop;
using platform::headless::MessageBoxLog;
using qvtest::ReferenceServer;
using qvtest::UiDriver;

// A logged-in agent's machine with the main window up, as start-up leaves it.
struct Hub {
    // The constructor leaves the machine as start-up would: all seams are cleared, a reference
    // account is logged in with its name split, and the main window is created. Tests must set
    // their own seams after building a Hub, because this reset would wipe any set before. EXPECT
    // is used rather than ASSERT because googletest's fatal assertions cannot be used in a
    // constructor.
    explicit Hub(uitest::UiWorld::Options options = {}) : world(std::move(options)) {
        ui::Seams() = {};
        CAppContext& app = world.App();
        app.m_login.userName = FromUtf8(ReferenceServer::kAlice.Login());
        app.m_login.loggedIn = true;
        app.SplitLoginName();
        wnd = std::make_unique<CMainWnd>(app);
        EXPECT_NE(wnd->Create(platform::kNoWindow, CMainWnd::kTitle, platform::kWsVisible | platform::kWsOverlappedWindow, 0),
                  platform::kNoWindow);
    }
    // Seams set by a test often capture that test's locals by reference, so they are cleared here
    // before those locals go out of scope.
    ~Hub() { ui::Seams() = {}; }
    // Right click on the tray icon; the menu answers `command`.
    void TrayMenu(std::uint32_t command) {
        // The answer must be queued before the click, because the popup menu is shown during the
        // click itself. The chosen command is then posted, and RunPosted delivers it.
        UiDriver::AnswerNextMenu(command);
        ASSERT_TRUE(HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmRButtonUp));
        UiDriver::RunPosted();
    }
    CAppContext& App() { return world.App(); }

    uitest::UiWorld world;
    std::unique_ptr<CMainWnd> wnd;
};

// Builds a chat target for an existing window and a kind, for tests that set the current
// conversation or the registry directly.
std::shared_ptr<chat::ChatTarget> Target(platform::NativeWnd wnd, int kind) {
    auto target = std::make_shared<chat::ChatTarget>();
    target->wnd = wnd;
    target->kind = kind;
    return target;
}

// With firstrun=0 already in conf.dat, start-up skips the first-run welcome page, so it cannot
// interfere with the tests that use these options.
uitest::UiWorld::Options NotFirstRun() {
    uitest::UiWorld::Options options;
    options.confDat = "[USER]\nfirstrun=0\n";
    return options;
}

TEST(MainWndTest, HidesAfterStartAndKeepsItsTrayIconThroughATaskbarRestart) {
    Hub hub(NotFirstRun());
    const platform::NativeWnd wnd = hub.wnd->GetHWND();
    EXPECT_EQ(UiDriver(wnd).Control(L"lblver").Text(), L"版本 ：Ver " + hub.App().m_version);
    // Ten milliseconds of simulated time are enough for the window to hide itself while it stays
    // alive.
    UiDriver::AdvanceClock(10);
    EXPECT_FALSE(platform::IsWindowVisible(wnd));
    EXPECT_TRUE(platform::IsWindow(wnd));

    auto icons = HeadlessDesktop::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, ui::kTrayIconId);
    EXPECT_EQ(icons[0].tip, L"Quorvin");
    EXPECT_EQ(icons[0].iconResource, ui::kAppIconResource);
    // RegisterMessage returns the same id for the same name, so this checks that the icon reports
    // through the registered tray message.
    EXPECT_EQ(icons[0].callbackMessage, platform::RegisterMessage(L"WM_TRAYICON"));

    // The restart drops every tray icon. The main window has to add its icon back once the posted
    // messages are run, and the new icon must belong to the same window.
    HeadlessDesktop::RestartTaskbar();
    UiDriver::RunPosted();
    icons = HeadlessDesktop::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, L"Quorvin");
    EXPECT_EQ(icons[0].window, wnd);
}

TEST(MainWndTest, WelcomePageOnlyOnTheFirstRun) {
    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun);
        uitest::UiWorld::Options options;
        options.confDat = firstRun ? "" : "[USER]\nfirstrun=0\n";
        Hub hub(options);
        std::vector<ui::WebPageRequest> pages;
        // This seam is set after the Hub is built, since the Hub's constructor clears all seams.
        ui::Seams().openWebPage = [&](platform::NativeWnd, const ui::WebPageRequest& page) { pages.push_back(page); };
        // After one simulated second the first-run welcome page must have been asked for, and only
        // when conf.dat had no firstrun=0.
        UiDriver::AdvanceClock(1000);
        ASSERT_EQ(pages.size(), firstRun ? 1u : 0u);
        if (!firstRun) continue;
        EXPECT_EQ(pages[0].caption, L"欢迎您");
        EXPECT_EQ(pages[0].width, 600);
        EXPECT_EQ(pages[0].height, 650);
        EXPECT_EQ(pages[0].url, hub.App().m_session.ServerBase() + L"/welcome/");
        // A fresh context loads the settings from the same program directory, which checks that
        // the cleared first-run flag was written to disk and not only kept in memory.
        CAppContext saved;
        saved.m_programDir = hub.App().m_programDir;
        LoadSettings(saved);
        EXPECT_FALSE(saved.m_firstRun);
    }
}

TEST(MainWndTest, TrayMenuNamesItsCommandsAndReachesSettingsAndHelp) {
    Hub hub(NotFirstRun());
    int settingsOpened = 0;
    ui::Seams().openSettings = [&](platform::NativeWnd) { ++settingsOpened; };
    hub.TrayMenu(ui::kCmdSettings);
    EXPECT_EQ(settingsOpened, 1);
    const auto menus = HeadlessDesktop::MenuLog();
    ASSERT_EQ(menus.size(), 1u);
    std::vector<std::wstring> texts;
    // Separators are recorded as "-" so the whole layout of the menu can be compared as one list.
    for (const auto& item : menus[0].menu.items) texts.push_back(item.separator ? L"-" : item.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"注销登录", L"-", L"设置", L"-", L"帮助", L"-", L"退出"}));

    hub.TrayMenu(ui::kCmdHelp);
    // Help is opened through the shell, and only the path suffix of the page is checked.
    const auto opened = platform::headless::ShellOpenLog();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].file.find(L"/help/index.html"), std::wstring::npos);
}

TEST(MainWndTest, LogOutFromTheTrayAsksFirstThenReturnsToTheLoginWindow) {
    {
        Hub hub(NotFirstRun());
        // This action must never run. It stays queued, which is why one pending action remains
        // below.
        UiDriver::WhenWindowAppears(L"LoginWnd", "must not appear", [](UiDriver&) { FAIL(); });
        // Answering No to the confirmation must leave the login untouched.
        UiDriver::AnswerNextMessageBox(platform::MsgResult::No);
        hub.TrayMenu(ui::kCmdLoginLogout);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(MessageBoxLog()[0].text, L"确定要注销当前登录帐号吗？");
        EXPECT_EQ(MessageBoxLog()[0].buttons, platform::MsgButtons::YesNo);
        EXPECT_TRUE(hub.App().m_login.loggedIn);
        // The single pending action is the unused window watcher above: the login window never
        // appeared.
        EXPECT_EQ(HeadlessDesktop::PendingActions(), 1u);
    }
    Hub hub(NotFirstRun());
    bool loggedOutMeanwhile = false;
    UiDriver::WhenWindowAppears(L"LoginWnd", "log in as bob", [&](UiDriver& login) {
        // The flag records whether the login was already dropped while the login window was on
        // screen, that is, before the new account logged in.
        loggedOutMeanwhile = !hub.App().m_login.loggedIn;
        // The boxes hold alice's remembered login: replace it.
        login.Click(L"username");
        login.PressKey('A', uikit::kModCtrl);
        login.TypeText(FromUtf8(ReferenceServer::kBob.Login()));
        login.Click(L"password");
        login.PressKey('A', uikit::kModCtrl);
        login.TypeText(FromUtf8(ReferenceServer::kBob.password));
        login.Click(L"loginbtn");
    });
    UiDriver::AnswerNextMessageBox(platform::MsgResult::Yes);
    hub.TrayMenu(ui::kCmdLoginLogout);
    EXPECT_TRUE(loggedOutMeanwhile);
    // Zero pending actions means the login window did appear and its action ran.
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
    EXPECT_TRUE(hub.App().m_login.loggedIn);
    EXPECT_EQ(hub.App().m_login.userName, FromUtf8(ReferenceServer::kBob.Login()));

    // Logged out, the menu offers to log in and asks nothing.
    hub.App().m_login.loggedIn = false;
    UiDriver::WhenWindowAppears(L"LoginWnd", "cancel", [](UiDriver& login) { login.Click(L"cancelbtn"); });
    hub.TrayMenu(ui::kCmdLoginLogout);
    EXPECT_EQ(HeadlessDesktop::MenuLog().back().menu.items[0].text, L"用户登录");
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
    // The log still holds only the confirmation from the Yes case; logging in added no message
    // box.
    EXPECT_EQ(MessageBoxLog().size(), 1u);
}

TEST(MainWndTest, ExitFromTheTrayEndsTheLoop) {
    Hub hub(NotFirstRun());
    const platform::NativeWnd wnd = hub.wnd->GetHWND();
    // Exit is driven by hand rather than through TrayMenu, so that the return value of RunPosted
    // can be checked.
    UiDriver::AnswerNextMenu(ui::kCmdExit);
    ASSERT_TRUE(HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmRButtonUp));
    EXPECT_FALSE(HeadlessDesktop::RunPosted());  // the quit message waits for the loop
    EXPECT_FALSE(platform::IsWindow(wnd));
    // Exiting destroys the window and also removes its tray icon.
    EXPECT_TRUE(HeadlessDesktop::TrayIcons().empty());
}

TEST(MainWndTest, ClosingWritesTheTagBarHeightOnlyWhenItChanged) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        Hub hub(NotFirstRun());
        ASSERT_NE(hub.wnd->FaqPanel(), nullptr);
        // conf.dat is deleted before the exit, so whether it exists afterwards shows whether
        // closing wrote any settings.
        std::remove(hub.world.Dir().File("conf.dat").c_str());
        // Only the changed case resizes the tag container, here to 150 pixels.
        if (changed) UiDriver(hub.wnd->FaqPanel()->GetHWND()).Control(L"tagContainer").SetFixedHeight(150);
        hub.TrayMenu(ui::kCmdExit);
        EXPECT_EQ(hub.world.Dir().Exists("conf.dat"), changed);
        if (!changed) continue;
        CAppContext saved;
        saved.m_programDir = hub.App().m_programDir;
        LoadSettings(saved);
        // The new height, 150, must survive a reload from disk.
        EXPECT_EQ(saved.m_tagHeight, 150);
    }
}

TEST(MainWndTest, TrayClickOpensOneManagementWindow) {
    Hub hub(NotFirstRun());
    ASSERT_NE(hub.wnd->FaqPanel(), nullptr);
    // The FAQ panel made at start-up is registered as the chat tracker's FAQ window.
    EXPECT_EQ(hub.App().m_chat.faqWnd, hub.wnd->FaqPanel()->GetHWND());
    platform::NativeWnd manage = platform::kNoWindow;
    // This action runs once the loop is idle inside the management window opened by the single
    // click below. A double click there must bring the existing window to the front rather than
    // open a second one, and then the window is closed.
    HeadlessDesktop::WhenIdle("click the tray icon again, then close the window", [&] {
        ASSERT_NE(hub.wnd->ManageWindow(), nullptr);
        manage = hub.wnd->ManageWindow()->GetHWND();
        EXPECT_EQ(platform::WindowClassName(manage), L"FaqListWnd");
        HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmLButtonDblClk);
        UiDriver::RunPosted();
        EXPECT_EQ(platform::GetForegroundWindow(), manage);
        platform::PostWindowMessage(manage, platform::kWmClose);
    });
    ASSERT_TRUE(HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmLButtonUp));
    UiDriver::RunPosted();
    // manage is only set inside the idle action, so a non-empty handle proves that the action ran.
    EXPECT_NE(manage, platform::kNoWindow);
    EXPECT_FALSE(platform::IsWindow(manage));
    // After the close, the main window forgets its management window, so a later click can open a
    // new one.
    EXPECT_EQ(hub.wnd->ManageWindow(), nullptr);
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
}

TEST(MainWndTest, ThePollFollowsTheChatWindowOnlyWhileNoDeliveryRuns) {
    Hub hub(NotFirstRun());
    UiDriver::AdvanceClock(10);
    chat::ChatTracking& chat = hub.App().m_chat;
    ASSERT_NE(chat.miniChatWnd, platform::kNoWindow);
    ASSERT_NE(chat.faqWnd, platform::kNoWindow);
    // Parked means moved off screen; at start the bar waits there.
    EXPECT_TRUE(chat::IsParked(chat.miniChatWnd));

    const platform::NativeWnd wechat =
        HeadlessDesktop::AddForeignWindow(L"WeChatMainWndForPC", L"张三", {100, 100, 700, 600});
    HeadlessDesktop::SetForeground(wechat);
    // While a delivery is running, three full poll periods pass without the tracker taking up the
    // chat window in front.
    chat.deliveryIdle = false;
    UiDriver::AdvanceClock(platform::kChatPollMs * 3);
    EXPECT_EQ(chat.current, nullptr);
    EXPECT_TRUE(chat::IsParked(chat.miniChatWnd));

    chat.deliveryIdle = true;
    // One poll once deliveries are idle is enough. The bar docks under the chat window, at the
    // same left and right edges: bottom 600 becomes its top, and it is 32 pixels high.
    UiDriver::AdvanceClock(platform::kChatPollMs);
    ASSERT_NE(chat.current, nullptr);
    EXPECT_EQ(chat.current->wnd, wechat);
    EXPECT_EQ(platform::WindowRect(chat.miniChatWnd), (platform::Rect{100, 600, 700, 632}));
    EXPECT_FALSE(chat::IsParked(chat.faqWnd));

    // A collapsed panel keeps both windows on the conversation they follow.
    hub.wnd->FaqPanel()->SetExpanded(false);
    const platform::NativeWnd other =
        HeadlessDesktop::AddForeignWindow(L"WeChatMainWndForPC", L"李四", {200, 50, 900, 650});
    HeadlessDesktop::SetForeground(other);
    // With the panel collapsed, a second chat window in front does not pull the windows away from
    // the first conversation.
    UiDriver::AdvanceClock(platform::kChatPollMs);
    EXPECT_EQ(chat.current->wnd, wechat);
    EXPECT_EQ(platform::WindowRect(chat.miniChatWnd), (platform::Rect{100, 600, 700, 632}));

    // No chat window in front: everything waits off screen.
    const platform::NativeWnd notepad = HeadlessDesktop::AddForeignWindow(L"Notepad", L"记事本", {0, 0, 500, 400});
    HeadlessDesktop::SetForeground(notepad);
    // A window that is not a chat window in front parks all three windows.
    UiDriver::AdvanceClock(platform::kChatPollMs);
    EXPECT_TRUE(chat::IsParked(chat.miniChatWnd));
    EXPECT_TRUE(chat::IsParked(chat.searchListWnd));
    EXPECT_TRUE(chat::IsParked(chat.faqWnd));
}

TEST(MainWndTest, QiDianDeliveryArrivesThroughTimerSeven) {
    uitest::UiWorld::Options options = NotFirstRun();
    // defaultqq=0 is appended to the same [USER] section as firstrun=0.
    options.confDat += "defaultqq=0\n";
    Hub hub(options);
    ASSERT_FALSE(hub.App().m_defaultQq);
    const platform::NativeWnd qq = HeadlessDesktop::AddForeignWindow(L"TXGuiFoundation", L"李四", {100, 100, 700, 600});
    HeadlessDesktop::SetForeground(qq);
    // The current target is set directly, so the delivery goes to this window without waiting for
    // a poll.
    hub.App().m_chat.current = Target(qq, chat::kKindQq);
    HeadlessDesktop::ClearEvents();

    chat::ReplyRequest request;
    request.text = L"您好，请稍等";
    // A reply to this kind of target is only queued at first; no keys reach the window yet.
    hub.wnd->Delivery().DeliverReply(request);
    EXPECT_EQ(hub.App().m_chat.pending.size(), 1u);
    EXPECT_TRUE(HeadlessDesktop::EventTexts(qq, platform::headless::KindMask(EventKind::Key)).empty());

    // After kPendingDeliveryMs the queued reply is put on the clipboard and pasted with Ctrl+V,
    // and the queue is left empty.
    UiDriver::AdvanceClock(platform::kPendingDeliveryMs);
    EXPECT_TRUE(hub.App().m_chat.pending.empty());
    EXPECT_EQ(platform::GetClipboardText(), L"您好，请稍等");
    const auto keys = HeadlessDesktop::EventTexts(qq, platform::headless::KindMask(EventKind::Key));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"key Ctrl down", L"key V down", L"key V up", L"key Ctrl up"}));
}

TEST(MainWndTest, ClosedChatWindowsArePrunedEveryThreeMinutes) {
    Hub hub(NotFirstRun());
    const platform::NativeWnd wechat =
        HeadlessDesktop::AddForeignWindow(L"WeChatMainWndForPC", L"微信", {100, 100, 700, 600});
    auto target = Target(wechat, chat::kKindWeChat);
    hub.App().m_chat.registry[wechat] = target;
    hub.App().m_chat.current = target;
    // The window is destroyed while the registry and the current target still refer to it.
    platform::DestroyNativeWindow(wechat);
    // One second short of the prune interval the dead entry is still there; the next second
    // removes it and clears current too.
    UiDriver::AdvanceClock(platform::kPruneTargetsMs - 1000);
    EXPECT_EQ(hub.App().m_chat.registry.size(), 1u);
    UiDriver::AdvanceClock(1000);
    EXPECT_TRUE(hub.App().m_chat.registry.empty());
    EXPECT_EQ(hub.App().m_chat.current, nullptr);
}

TEST(MainWndTest, UpdateCheckNamesTheBannerAndLeavesAVerifiedInstallerForTheNextStart) {
    // No Hub here: the update has to be set on the server before the window is created, because
    // the check runs from Create.
    uitest::UiWorld::Options options = NotFirstRun();
    qvtest::TempDir upload;
    // The explicit length, 26, makes the string use that many characters of the literal rather
    // than stopping at the first zero byte.
    upload.Write("setup.exe", std::string("MZ new installer bytes \x01\x02", 26));
    uitest::UiWorld world(options);
    ASSERT_EQ(world.Server().Admin({"set-update", "9.0.0.0", upload.File("setup.exe")}), 0);
    CMainWnd wnd(world.App());
    ASSERT_NE(wnd.Create(platform::kNoWindow, CMainWnd::kTitle, platform::kWsVisible, 0), platform::kNoWindow);
    // The modal loop runs until the banner address has been filled in by the server's answer.
    platform::RunModalLoop([&] { return !world.App().m_banner.url.empty(); });
    EXPECT_NE(world.App().m_banner.url.find(L"/banner"), std::wstring::npos);
    // Wait blocks until the update check ends. The installer must then be stored under data/ with
    // the same bytes as the upload.
    EXPECT_EQ(world.App().m_updateCheck.Wait(), net::InstallerOutcome::Installed);
    EXPECT_EQ(world.Dir().Read("data/setup.exe"), upload.Read("setup.exe"));
    // The server's trace must show that the update request carried the running version.
    EXPECT_NE(world.Server().Trace().find("/app/update?version=" + ToUtf8(world.App().m_version)), std::string::npos);
}

}  // namespace
