// The settings window on the headless desktop: every option into conf.dat and back through a
// restarted program, start at log-on through the launcher, the login boxes' coupling, the send key
// that delivery presses, and the pages and windows it opens.
#include "UiWorld.h"

#include "app/AutoRun.h"
#include "app/Settings.h"
#include "chat/ChatDetection.h"
#include "chat/ReplyRequest.h"
#include "net/ServerApi.h"
#include "platform/FileSystem.h"
#include "platform/Message.h"
#include "platform/RunKey.h"
#include "platform/Window.h"
#include "support/UiDriver.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CMainWnd.h"
#include "ui/CMiniChatDialog.h"
#include "ui/CSettingWnd.h"
#include "ui/CShortCutWnd.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "ui/models/SettingsRules.h"
#include "ui/widgets/CTagUIContainer.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::headless::EventKind;
using platform::headless::HeadlessDesktop;
using qvtest::ReferenceServer;
using qvtest::UiDriver;
using Texts = std::vector<std::wstring>;

// The names of the settings window's check boxes.
const wchar_t* const kBoxes[] = {L"windowautorun", L"savepassword", L"autologin", L"qqsend",
                                 L"bottomshow",    L"layoutleft",   L"rightshow", L"attachright"};

// ChoiceFromContext reads the context together with the Run-key query result (1 means registered,
// 0 means no value, 255 means no key), and ApplyChoice writes a choice back. m_sorbRight and
// m_faqAttachRight are never set here, yet they come out true, so that is what a new CAppContext
// holds.
TEST(SettingsRulesTest, ChoiceAppliedToTheContext) {
    CAppContext app;
    // What the window shows, saved unchanged, changes nothing.
    app.m_savePassword = app.m_autoLogin = app.m_sendCtrl = true;
    app.m_sorbBottom = app.m_layoutLeft = app.m_defaultQq = false;
    ui::ApplyChoice(ui::ChoiceFromContext(app, 0), app);
    EXPECT_TRUE(app.m_savePassword && app.m_autoLogin && app.m_sendCtrl && app.m_sorbRight && app.m_faqAttachRight);
    EXPECT_FALSE(app.m_sorbBottom || app.m_layoutLeft || app.m_defaultQq);

    ui::SettingsChoice choice;
    choice.savePassword = false;
    choice.autoLogin = true;  // as a skin without "savepassword" could leave it
    choice.qqIndex = 1;
    // With savePassword off, ApplyChoice clears autoLogin even though the choice asks for it.
    // qqIndex 1 clears m_defaultQq, and the loop below shows that both 0 and -1 set it.
    ui::ApplyChoice(choice, app);
    EXPECT_FALSE(app.m_autoLogin);
    EXPECT_FALSE(app.m_defaultQq);
    for (int index : {0, -1}) {
        choice.qqIndex = index;
        ui::ApplyChoice(choice, app);
        EXPECT_TRUE(app.m_defaultQq) << index;
    }
    // Query 255 (no Run key) shows the box unticked, and 1 shows it ticked.
    EXPECT_EQ(ui::ChoiceFromContext(app, 255).autoRun, false);
    EXPECT_EQ(ui::ChoiceFromContext(app, 1).autoRun, true);

    struct Case {
        bool ticked;
        int query;
        bool change;
    };
    // A change is needed only when the box differs from the registered state, where 1 counts as
    // registered and 0 and 255 do not. For example, ticked with 255 needs a change, and unticked
    // with 255 does not.
    for (const Case& c : {Case{true, 1, false}, Case{false, 1, true}, Case{true, 0, true}, Case{false, 0, false},
                          Case{true, 255, true}, Case{false, 255, false}}) {
        EXPECT_EQ(ui::AutoRunChangeNeeded(c.ticked, c.query), c.change) << c.ticked << " " << c.query;
    }
    EXPECT_EQ(ui::VersionLabelText(L"1.0.0.1").rfind(L"V 1.0.0.1 ", 0), 0u);
}

// The launcher returns 0 on success, 2 for anything but exactly one known switch, and 1 when the
// Run key can't be used. The first switch shows that case and surrounding spaces don't matter.
// What it stores is the quoted path of the program in dir, and that is the value QueryAutoRunOf
// reports as 1.
TEST(AutoRunLauncherTest, SwitchesWriteAndRemoveTheRunValueTheQueryReads) {
    uitest::UiWorld world(uitest::UiWorld::Options{{}, {}, false});
    const std::wstring dir = L"C:\\Program Files\\Quorvin\\";
    const std::string program = ToAnsi(dir + kProgramFileName);
    EXPECT_EQ(QueryAutoRunOf(program), 0);
    EXPECT_EQ(RunAutoRunLauncher(L" /RegisterAutoRun ", dir), 0);
    std::string stored;
    ASSERT_EQ(platform::ReadRunKeyValue(L"quorvin", stored), platform::RunKeyRead::Found);
    EXPECT_EQ(stored, "\"C:\\Program Files\\Quorvin\\Quorvin.exe\"");
    EXPECT_EQ(QueryAutoRunOf(program), 1);
    EXPECT_EQ(RunAutoRunLauncher(L"/unregisterautorun", dir), 0);
    EXPECT_EQ(QueryAutoRunOf(program), 0);
    EXPECT_EQ(RunAutoRunLauncher(L"/unregisterautorun", dir), 0);  // nothing to remove is no failure
    // An empty switch, a partial one and two switches together are each refused with 2, and none
    // of them touches the key.
    for (const wchar_t* unknown : {L"", L"/register", L"/registerautorun /unregisterautorun"}) {
        EXPECT_EQ(RunAutoRunLauncher(unknown, dir), 2) << ToUtf8(unknown);
    }
    EXPECT_EQ(QueryAutoRunOf(program), 0);
    HeadlessDesktop::SetRunKeyAvailable(false);
    EXPECT_EQ(RunAutoRunLauncher(L"/registerautorun", dir), 1);
    EXPECT_EQ(RunAutoRunLauncher(L"/unregisterautorun", dir), 1);
}

// The settings window shown (not modal) over a context, with the driver that works it.
struct SettingsScreen {
    // Shown without a modal loop, so the test drives the window directly. A failed Create is
    // reported together with the skin's error.
    explicit SettingsScreen(CAppContext& app) : wnd(app) {
        EXPECT_NE(wnd.Create(platform::kNoWindow, L"", CSettingWnd::kWindowStyle, 0), platform::kNoWindow)
            << ToUtf8(wnd.SkinError());
        wnd.CenterWindow();
    }
    // A new driver over the same window on each call.
    UiDriver Driver() { return UiDriver(wnd); }
    bool Checked(const wchar_t* box) { return Driver().Get<uikit::CheckBox>(box).IsChecked(); }
    int QqIndex() { return Driver().Get<uikit::Combo>(L"qqcombo").CurSel(); }

    CSettingWnd wnd;
};

// A context over the program directory `dir`, as a (re)started program reads it.
std::unique_ptr<CAppContext> StartedProgram(const std::wstring& dir) {
    auto app = std::make_unique<CAppContext>();
    app->m_programDir = dir;
    LoadSettings(*app);
    return app;
}

// The second state flips every option that the first one set, so a value that was never written
// would read back as the previous state's value. Each saved line is searched with a leading
// newline so that it matches at the start of a line.
TEST(SettingWndTest, EveryOptionIsWrittenToConfDatAndReadBackByARestartedProgram) {
    uitest::UiWorld world;
    const std::wstring dir = world.App().m_programDir;
    world.App().m_login.userName = FromUtf8(ReferenceServer::kAlice.Login());
    // A stored password with savePassword on, so the first load already has a saved login for the
    // userlist line to carry.
    world.App().m_password = net::StorePassword(L"pass,word");
    world.App().m_savePassword = true;
    SaveSettings(world.App());
    world.ReleaseApp();

    struct State {
        const char* what;
        bool savePassword, autoLogin, sendCtrl, sorbBottom, layoutLeft, sorbRight, faqAttachRight;
        int qq;
        std::vector<std::string> lines;  // in conf.dat
    };
    const State states[] = {
        {"every default turned round", true, true, true, false, false, false, false, 1,
         {"sendctrl=1", "SorbBottom=0", "layoutleft=0", "SorbRight=0", "FaqAttachRight=0", "defaultqq=0",
          "userlist=1::alice@acme::"}},
        {"and back, without the saved login", false, false, false, true, true, true, true, 0,
         {"sendctrl=0", "SorbBottom=1", "layoutleft=1", "SorbRight=1", "FaqAttachRight=1", "defaultqq=1"}},
    };
    for (const State& s : states) {
        {
            auto app = StartedProgram(dir);
            SettingsScreen screen(*app);
            UiDriver ui = screen.Driver();
            // savepassword is set before autologin. Ticking autologin ticks savepassword, and
            // clearing savepassword clears autologin, so this order leaves exactly the pair each
            // state asks for.
            ui.SetOption(L"savepassword", s.savePassword);
            ui.SetOption(L"autologin", s.autoLogin);
            const std::pair<const wchar_t*, bool> boxes[] = {{L"qqsend", s.sendCtrl},     {L"bottomshow", s.sorbBottom},
                                                             {L"layoutleft", s.layoutLeft}, {L"rightshow", s.sorbRight},
                                                             {L"attachright", s.faqAttachRight}};
            for (const auto& [box, on] : boxes) ui.SetOption(box, on);
            // Index 1 is written as defaultqq=0 and index 0 as defaultqq=1, as the two states'
            // lines show.
            ui.SelectItem(L"qqcombo", s.qq);
            ui.Click(L"savebtn");
            // Runs the posted messages, so the save closes the window before the check below.
            UiDriver::RunPosted();
            EXPECT_FALSE(platform::IsWindow(screen.wnd.GetHWND())) << s.what;
        }
        const std::string conf = world.Dir().Read("conf.dat");
        for (const std::string& line : s.lines) EXPECT_NE(conf.find("\n" + line), std::string::npos) << s.what << ": " << line;
        // The userlist line is present only while the password is saved. In the first state it
        // reads "userlist=1::alice@acme::".
        EXPECT_EQ(conf.find("userlist=") != std::string::npos, s.savePassword) << s.what;

        auto app = StartedProgram(dir);
        EXPECT_EQ(app->m_savePassword, s.savePassword) << s.what;
        EXPECT_EQ(app->m_autoLogin, s.autoLogin) << s.what;
        EXPECT_EQ(app->m_sendCtrl, s.sendCtrl) << s.what;
        EXPECT_EQ(app->m_sorbBottom, s.sorbBottom) << s.what;
        EXPECT_EQ(app->m_layoutLeft, s.layoutLeft) << s.what;
        EXPECT_EQ(app->m_sorbRight, s.sorbRight) << s.what;
        EXPECT_EQ(app->m_faqAttachRight, s.faqAttachRight) << s.what;
        EXPECT_EQ(app->m_defaultQq, s.qq == 0) << s.what;
        if (s.savePassword) {
            // The comma inside the password survives the write to conf.dat and the read back
            // through StorePassword and RecallPassword.
            EXPECT_EQ(net::RecallPassword(app->m_password), L"pass,word");
        }
        // The window opened over the reloaded context shows every loaded value in its boxes and
        // combo.
        SettingsScreen again(*app);
        EXPECT_EQ(again.Checked(L"savepassword"), s.savePassword) << s.what;
        EXPECT_EQ(again.Checked(L"autologin"), s.autoLogin) << s.what;
        EXPECT_EQ(again.Checked(L"qqsend"), s.sendCtrl) << s.what;
        EXPECT_EQ(again.Checked(L"bottomshow"), s.sorbBottom) << s.what;
        EXPECT_EQ(again.Checked(L"layoutleft"), s.layoutLeft) << s.what;
        EXPECT_EQ(again.Checked(L"rightshow"), s.sorbRight) << s.what;
        EXPECT_EQ(again.Checked(L"attachright"), s.faqAttachRight) << s.what;
        EXPECT_EQ(again.QqIndex(), s.qq) << s.what;
        // Cancelling applies nothing, even after changes.
        UiDriver ui = again.Driver();
        // Changed and then cancelled: both the context and conf.dat must stay exactly as they were
        // saved.
        ui.SetOption(L"qqsend", !s.sendCtrl);
        ui.Click(L"cancelbtn");
        UiDriver::RunPosted();
        EXPECT_EQ(app->m_sendCtrl, s.sendCtrl) << s.what;
        EXPECT_EQ(world.Dir().Read("conf.dat"), conf) << s.what;
    }
}

// Each case sets the Run key and then saves with the box either ticked or cleared. The launcher
// may be started only when the box differs from what the key says.
TEST(SettingWndTest, StartWithWindowsReachesTheLauncherOnlyWhenTheBoxDiffersFromTheRunKey) {
    uitest::UiWorld world;
    const std::wstring dir = world.App().m_programDir;
    // The quoted path of the running module, which is the value the window's own query accepts as
    // naming this program.
    const std::string self = "\"" + ToAnsi(platform::ModuleFileName()) + "\"";
    struct Case {
        const char* what;
        int runKey;  // 1 names this program, 0 no value, 255 no key
        bool shown;
        bool wanted;
        std::wstring launched;  // the launcher's switch, empty: not started
    };
    const Case cases[] = {
        {"registered, turned off", 1, true, false, L"/unregisterautorun"},
        {"not registered, turned on", 0, false, true, L"/registerautorun"},
        {"registered, left on", 1, true, true, L""},
        {"not registered, left off", 0, false, false, L""},
        {"no Run key, left off", 255, false, false, L""},
    };
    for (const Case& c : cases) {
        // Case 255 makes the whole Run key unavailable, which the window reads as not registered.
        HeadlessDesktop::SetRunKeyAvailable(c.runKey != 255);
        if (c.runKey == 1) HeadlessDesktop::SetRunKeyValue(L"quorvin", self);
        else HeadlessDesktop::RemoveRunKeyValue(L"quorvin");
        // Cleared so that ShellOpenLog holds only what this case's save opened.
        platform::headless::ClearProcessLogs();
        SettingsScreen screen(world.App());
        EXPECT_EQ(screen.Checked(L"windowautorun"), c.shown) << c.what;
        UiDriver ui = screen.Driver();
        ui.SetOption(L"windowautorun", c.wanted);
        ui.Click(L"savebtn");
        UiDriver::RunPosted();
        // The launcher is opened through the shell with the switch as its parameter.
        const auto opened = platform::headless::ShellOpenLog();
        if (c.launched.empty()) {
            EXPECT_TRUE(opened.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(opened.size(), 1u) << c.what;
        // The launcher is opened from the program directory, with its path in quotes.
        EXPECT_EQ(opened[0].file, L"\"" + dir + L"qvnlaunch.exe\"") << c.what;
        EXPECT_EQ(opened[0].parameters, c.launched) << c.what;
        // The launcher, given that switch, leaves the Run key as the box said.
        EXPECT_EQ(RunAutoRunLauncher(opened[0].parameters, dir), 0);
        EXPECT_EQ(QueryAutoRunOf(ToAnsi(dir + kProgramFileName)), c.wanted ? 1 : 0) << c.what;
    }
}

// Ticking autologin also ticks savepassword, and clearing savepassword also clears autologin. The
// box that is touched last decides what is saved, and conf.dat keeps the userlist line only while
// the password is saved.
TEST(SettingWndTest, AutomaticLoginNeedsTheSavedPassword) {
    uitest::UiWorld world;
    CAppContext& app = world.App();
    app.m_login.userName = FromUtf8(ReferenceServer::kAlice.Login());
    app.m_password = net::StorePassword(L"secret");
    {
        SettingsScreen screen(app);
        UiDriver ui = screen.Driver();
        EXPECT_FALSE(screen.Checked(L"savepassword"));
        ui.SetOption(L"autologin", true);
        EXPECT_TRUE(screen.Checked(L"savepassword"));
        ui.Click(L"savebtn");
        UiDriver::RunPosted();
    }
    EXPECT_TRUE(app.m_savePassword);
    EXPECT_TRUE(app.m_autoLogin);
    EXPECT_NE(world.Dir().Read("conf.dat").find("userlist=1::alice@acme::"), std::string::npos);
    {
        SettingsScreen screen(app);
        UiDriver ui = screen.Driver();
        ui.SetOption(L"savepassword", false);
        EXPECT_FALSE(screen.Checked(L"autologin"));
        ui.SetOption(L"autologin", true);  // and on again: the password is saved again
        EXPECT_TRUE(screen.Checked(L"savepassword"));
        // Clearing savepassword last clears autologin too, so both are saved off and the userlist
        // line leaves conf.dat.
        ui.SetOption(L"savepassword", false);
        ui.Click(L"savebtn");
        UiDriver::RunPosted();
    }
    EXPECT_FALSE(app.m_savePassword);
    EXPECT_FALSE(app.m_autoLogin);
    EXPECT_EQ(world.Dir().Read("conf.dat").find("userlist="), std::string::npos);
}

// Runs once as administrator and once as agent. Only the button's and the label's texts change
// between the two. The button opens the same forward URL for /users/list both times, through the
// shell with the verb "Open".
TEST(SettingWndTest, VersionAndAccountPageForAdministratorsAndAgents) {
    uitest::UiWorld world;
    CAppContext& app = world.App();
    app.m_login.userName = FromUtf8(ReferenceServer::kAdmin.Login());
    app.m_login.loggedIn = true;
    // Fills in the user and company ids that the forward URL carries, here admin and acme.
    app.SplitLoginName();
    for (bool admin : {true, false}) {
        app.m_login.admin = admin;
        // Cleared on each pass so that the log holds only this pass's opening.
        platform::headless::ClearProcessLogs();
        SettingsScreen screen(app);
        UiDriver ui = screen.Driver();
        EXPECT_EQ(ui.Control(L"lblver").Text(), ui::VersionLabelText(app.m_version));
        EXPECT_EQ(ui.Control(L"lblver").Text().rfind(L"V " + app.m_version, 0), 0u);
        EXPECT_EQ(ui.Control(L"userbtn").Text(), admin ? L"用户管理" : L"修改密码");
        EXPECT_EQ(ui.Control(L"userlbl").Text(), admin ? L"您可以管理公司的用户帐号" : L"您可以修改您的密码");
        ui.Click(L"userbtn");
        const auto opened = platform::headless::ShellOpenLog();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].verb, L"Open");
        EXPECT_EQ(opened[0].file, FromAnsi(app.m_session.ForwardUrl("/users/list")));
        // The URL starts at the server's /url path carrying the ids, and the target path follows
        // in a next parameter.
        EXPECT_EQ(opened[0].file.rfind(FromUtf8(world.Server().BaseUrl()) + L"/url?userId=admin&companyId=acme&", 0), 0u);
        EXPECT_NE(opened[0].file.find(L"&next=/users/list"), std::string::npos);
        ui.Click(L"cancelbtn");
        UiDriver::RunPosted();
    }
}

// The settings window as the agent reaches it in the running program: from the tray menu of the
// main window, with the bar and the docked panel up.
struct RunningProgram {
    // Resets the seams, logs alice in with a hot name and no first run, and routes the seams for
    // opening settings and shortcut replies to the real windows. It then creates the visible main
    // window and publishes it as g_mainWnd.
    RunningProgram() {
        // Cleared first, and again in the destructor, so no routing from another test stays in
        // place.
        ui::Seams() = {};
        CAppContext& app = world.App();
        app.m_login.userName = FromUtf8(ReferenceServer::kAlice.Login());
        app.m_login.loggedIn = true;
        app.SplitLoginName();
        app.m_login.hotName = L"精品推荐";
        app.m_firstRun = false;
        // Captures app by reference. This holds because world is declared before wnd, so the main
        // window is always destroyed first.
        ui::Seams().openSettings = [&app](platform::NativeWnd owner) { ShowSettingsWindow(app, owner); };
        ui::Seams().openShortcutReplies = [&app](platform::NativeWnd owner) { ShowShortcutRepliesWindow(app, owner); };
        wnd = std::make_unique<CMainWnd>(app);
        EXPECT_NE(wnd->Create(platform::kNoWindow, CMainWnd::kTitle, platform::kWsVisible | platform::kWsOverlappedWindow, 0),
                  platform::kNoWindow);
        g_mainWnd = wnd.get();
    }
    ~RunningProgram() {
        wnd.reset();
        ui::Seams() = {};
    }
    // The settings window from the tray; `work` acts in it.
    void Settings(const std::string& what, const std::function<void(UiDriver&)>& work) {
        UiDriver::WhenWindowAppears(L"CSettingWnd", what, work);
        UiDriver::AnswerNextMenu(ui::kCmdSettings);
        ASSERT_TRUE(HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmRButtonUp));
        UiDriver::RunPosted();
        EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u) << what;
    }

    uitest::UiWorld world;
    std::unique_ptr<CMainWnd> wnd;
};

TEST(SettingWndTest, TheSendKeyChangesWhatDeliveryPresses) {
    RunningProgram program;
    const platform::NativeWnd wechat = HeadlessDesktop::AddForeignWindow(L"WeChatMainWndForPC", L"张三", {100, 100, 700, 600});
    HeadlessDesktop::SetForeground(wechat);
    // Detected directly because no poll runs in this test, and delivery needs a current chat
    // target.
    program.world.App().m_chat.current = chat::DetectChatTarget(program.world.App().m_chat);
    ASSERT_TRUE(program.world.App().m_chat.current);

    std::vector<Texts> pressed;
    for (bool ctrl : {true, false}) {
        program.Settings(ctrl ? "send with Ctrl+Enter" : "send with Enter", [ctrl](UiDriver& ui) {
            ui.SetOption(L"qqsend", ctrl);
            ui.Click(L"savebtn");
        });
        HeadlessDesktop::ClearEvents();
        chat::ReplyRequest reply;
        reply.text = L"您好";
        reply.send = true;
        reply.noDefer = true;
        // send and noDefer ask for the reply to be pasted and sent at once, so the keys it presses
        // are captured in this pass.
        program.wnd->Delivery().DeliverReply(reply);
        Texts keys;
        // Only key events are kept, and of those only the ones naming Return or Ctrl, which is
        // what the send key changes.
        for (const std::wstring& text : HeadlessDesktop::EventTexts(wechat, platform::headless::KindMask(EventKind::Key))) {
            if (text.find(L"Return") != std::wstring::npos || text.find(L"Ctrl") != std::wstring::npos) keys.push_back(text);
        }
        pressed.push_back(keys);
    }
    EXPECT_EQ(pressed[0], (Texts{L"key Ctrl down", L"key Return down", L"key Return up", L"key Ctrl up"}));
    EXPECT_EQ(pressed[1], (Texts{L"key Return down", L"key Return up"}));
}

Texts TagNames(const ui::CTagUIContainer& tags) {
    Texts names;
    for (const ui::TagItem& tag : tags.Tags()) names.push_back(tag.name);
    return names;
}

// m_layoutLeft starts true, and then the bar's "shortcut" label carries the hot name. Saving with
// it cleared moves the name to "hotquestion" and empties "shortcut".
TEST(SettingWndTest, SavingRelaysTheBarAndTheManagementWindowsChangesReachTheDockedPanel) {
    RunningProgram program;
    CAppContext& app = program.world.App();
    CMiniChatDialog& bar = *program.wnd->MiniChat();
    ASSERT_TRUE(app.m_layoutLeft);
    EXPECT_EQ(UiDriver(bar).Control(L"shortcut").Text(), L"精品推荐");

    program.Settings("lay the bar out the other way", [](UiDriver& ui) {
        ui.SetOption(L"layoutleft", false);
        ui.Click(L"savebtn");
    });
    EXPECT_EQ(UiDriver(bar).Control(L"hotquestion").Text(), L"精品推荐");
    EXPECT_EQ(UiDriver(bar).Control(L"shortcut").Text(), L"");

    // A category made while the management window is open (as its editor makes one) shows in the
    // docked panel's tags once the settings window passed 4025 on to the main window.
    ui::CTagUIContainer& tags = *program.wnd->FaqPanel()->Find<ui::CTagUIContainer>(L"tagContainer");
    program.Settings("manage the knowledge base", [&](UiDriver& ui) {
        UiDriver::WhenWindowAppears(L"FaqListWnd", "add a category and close", [&](UiDriver& manage) {
            CategoryValues values;
            values.name = L"新分类";
            app.m_repository.AddCategory(values);
            manage.Click(L"closebtn");
        });
        ui.Click(L"faqmanagebtn");
        // While the settings window is still open, the new category has not reached the docked
        // panel.
        EXPECT_TRUE(TagNames(tags).empty());
        ui.Click(L"cancelbtn");
    });
    // Runs the messages that the settings window posted, and only then does the panel rebuild its
    // tags.
    UiDriver::RunPosted();
    EXPECT_EQ(TagNames(tags), Texts{L"新分类"});

    // The shortcut replies window opens from here too.
    bool shortcutsShown = false;
    // The shortcut window is cancelled from its own callback, and the settings window is then
    // closed without saving.
    program.Settings("choose shortcut replies", [&](UiDriver& ui) {
        UiDriver::WhenWindowAppears(L"ShortCutWnd", "look and cancel", [&](UiDriver& shortcuts) {
            shortcutsShown = true;
            shortcuts.Click(L"cancelbtn");
        });
        ui.Click(L"shortcutbtn");
        ui.Click(L"closebtn");
    });
    EXPECT_TRUE(shortcutsShown);
}

// With no main window, the tag-rebuild message sent to the settings window is dropped, and the
// window stays open.
TEST(SettingWndTest, RebuildMessageWithoutAMainWindowIsDropped) {
    uitest::UiWorld world;
    ASSERT_EQ(g_mainWnd, nullptr);
    SettingsScreen screen(world.App());
    screen.wnd.PostMessage(platform::kWmRebuildTags);
    UiDriver::RunPosted();
    EXPECT_TRUE(platform::IsWindow(screen.wnd.GetHWND()));
}

}  // namespace
