// The program from start to end on the headless desktop: single instance, upgrade offer, login,
// and the roads that end before the main window.
#include "UiWorld.h"

#include "app/AutoRun.h"
#include "app/startup/Startup.h"
#include "app/startup/Upgrade.h"
#include "platform/FileSystem.h"
#include "platform/Message.h"
#include "platform/TrayIcon.h"
#include "platform/Window.h"
#include "support/UiDriver.h"
#include "ui/CMainWnd.h"
#include "ui/UiIds.h"
#include "uikit/Event.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using platform::headless::HeadlessDesktop;
using platform::headless::MessageBoxLog;
using qvtest::UiDriver;

// A program directory ready for a run: the world's files without its context.
struct Machine {
    // The program directory is copied out before ReleaseApp drops the world's context, so that Run
    // can start the program from those files with no context already in place.
    Machine() : world(Options()) {
        programDir = world.App().m_programDir;
        world.ReleaseApp();
    }
    // Only bringUp is turned off; every other option keeps UiWorld's default.
    static uitest::UiWorld::Options Options() {
        uitest::UiWorld::Options options;
        options.bringUp = false;
        return options;
    }
    // Returns RunQuorvin's exit code, which every start-up test here expects to be 0, even on the
    // roads that end before the main window.
    int Run() { return RunQuorvin(StartupOptions{programDir}); }

    uitest::UiWorld world;
    std::wstring programDir;
};

// An action for a window that must never appear: it stays pending.
void NeverExpect(const std::wstring& className) {
    // The action stays pending unless the window appears, so a later PendingActions() count
    // includes it: after a run, a count of 1 with only this action scripted means the window never
    // showed.
    UiDriver::WhenWindowAppears(className, "must not appear", [](UiDriver&) { FAIL() << "window appeared"; });
}

TEST(UpgradeTest, VersionsCompareNumberByNumber) {
    struct Case {
        const wchar_t* candidate;
        const wchar_t* current;
        bool newer;
    };
    const Case cases[] = {
        {L"2.0", L"1.9.9.9", true},   {L"1.0.0.0", L"1.0", false}, {L"1.10", L"1.9", true},
        {L"1.9", L"1.10", false},     {L"1.0.0.1", L"1.0", true},  {L"1.2.3.4", L"1.2.3.4", false},
        {L"1.0", L"1.0.0.1", false},  {L"x", L"0", false},
    };
    for (const Case& c : cases) {
        // The pair is streamed into the failure message so that a failing case names itself.
        EXPECT_EQ(IsNewerVersion(c.candidate, c.current), c.newer) << ToUtf8(c.candidate) << " vs " << ToUtf8(c.current);
    }
}

TEST(StartupTest, SecondCopyEndsSilentlyWithoutAWindow) {
    Machine machine;
    // The named event already exists, as if another copy were running, so Run must return before
    // it builds a context, installs a crash handler or opens any window.
    HeadlessDesktop::AddExistingNamedEvent(L"QuorVin");
    NeverExpect(L"LoginWnd");
    EXPECT_EQ(machine.Run(), 0);
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 1u);
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(g_app, nullptr);
    EXPECT_FALSE(HeadlessDesktop::CrashHandlerInstalled());
    EXPECT_TRUE(platform::TopLevelWindows().empty());
}

TEST(StartupTest, ClosingTheLoginWindowEndsWithoutMainWindow) {
    Machine machine;
    bool crashHandlerDuringLogin = false;
    UiDriver::WhenWindowAppears(L"LoginWnd", "close the login window", [&](UiDriver& login) {
        crashHandlerDuringLogin = HeadlessDesktop::CrashHandlerInstalled();
        login.PressKey(uikit::kKeyEscape);
    });
    NeverExpect(L"quorvinWnd");
    EXPECT_EQ(machine.Run(), 0);
    // The one pending action is the quorvinWnd watch, so the main window never came.
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 1u);
    EXPECT_TRUE(crashHandlerDuringLogin);
    EXPECT_FALSE(HeadlessDesktop::CrashHandlerInstalled());
    EXPECT_EQ(HeadlessDesktop::CrashDumpDirectory(), L".");
    EXPECT_EQ(HeadlessDesktop::CreatedNamedEvents(), std::vector<std::wstring>{L"QuorVin"});
    EXPECT_TRUE(HeadlessDesktop::TrayIcons().empty());
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(g_app, nullptr);
    // The start-up notice was queued; the worker may or may not have sent it before shutdown.
}

TEST(StartupTest, LoginLeadsThroughTheSynchronisationToTheMainWindowUntilTheTrayExit) {
    Machine machine;
    UiDriver::WhenWindowAppears(L"LoginWnd", "log in", [](UiDriver& login) {
        login.Type(L"username", FromUtf8(qvtest::ReferenceServer::kAlice.Login()));
        login.Type(L"password", FromUtf8(qvtest::ReferenceServer::kAlice.password));
        login.PressKey(uikit::kKeyReturn);
    });
    bool mainWindowKnown = false;
    std::size_t answers = 0;
    UiDriver::WhenWindowAppears(L"quorvinWnd", "exit from the tray", [&](UiDriver& main) {
        // Checked while the window is open, because g_mainWnd is null again once Run returns.
        mainWindowKnown = g_mainWnd && g_mainWnd->GetHWND() == main.Window();
        answers = g_app->m_repository.Answers().size();
        // The menu answer is set before the click, so the menu that the right-button release opens
        // is answered with exit, which ends Run.
        UiDriver::AnswerNextMenu(ui::kCmdExit);
        HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmRButtonUp);
    });
    EXPECT_EQ(machine.Run(), 0);
    // Zero pending means both scripted actions ran: the login and the tray exit.
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
    EXPECT_TRUE(mainWindowKnown);
    EXPECT_GT(answers, 0u);  // the company's public answers came with the synchronisation
    EXPECT_EQ(g_mainWnd, nullptr);
    EXPECT_EQ(g_app, nullptr);
    EXPECT_TRUE(HeadlessDesktop::TrayIcons().empty());
    EXPECT_FALSE(HeadlessDesktop::CrashHandlerInstalled());
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST(StartupTest, NewerInstallerIsOfferedAndStartedInsteadOfTheProgram) {
    Machine machine;
    const std::wstring installer = InstallerFile(machine.programDir);
    // The version is set high enough that the installer counts as newer, so the upgrade question
    // is asked before the login.
    platform::headless::SetFileVersion(installer, L"99.0.0.0");
    NeverExpect(L"LoginWnd");
    EXPECT_EQ(machine.Run(), 0);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, L"Quorvin已有新版本,点击升级?");
    EXPECT_EQ(MessageBoxLog()[0].icon, platform::MsgIcon::Question);
    EXPECT_EQ(MessageBoxLog()[0].buttons, platform::MsgButtons::Ok);
    const auto started = platform::headless::ProcessLog();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].commandLine, installer);
    // The one pending action is the LoginWnd watch, so the program ended without a login.
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 1u);
    // No named event was created, so the upgrade road ends before the single-instance check makes
    // one.
    EXPECT_TRUE(HeadlessDesktop::CreatedNamedEvents().empty());
    EXPECT_EQ(g_app, nullptr);
}

TEST(StartupTest, NoNewerInstallerNoQuestion) {
    for (const wchar_t* version : {L"", L"0.0.0.1"}) {
        SCOPED_TRACE(ToUtf8(version));
        Machine machine;
        if (*version) platform::headless::SetFileVersion(InstallerFile(machine.programDir), version);
        UiDriver::WhenWindowAppears(L"LoginWnd", "cancel", [](UiDriver& login) { login.Click(L"cancelbtn"); });
        EXPECT_EQ(machine.Run(), 0);
        EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
        EXPECT_TRUE(MessageBoxLog().empty());
        EXPECT_TRUE(platform::headless::ProcessLog().empty());
    }
}

TEST(StartupTest, MissingDatabaseIsReportedAndTheLoginStillComes) {
    Machine machine;
    // With faq.db removed, the run shows one message box and still reaches the login, whose action
    // is then no longer pending.
    std::remove(machine.world.Dir().File("faq.db").c_str());
    UiDriver::WhenWindowAppears(L"LoginWnd", "cancel", [](UiDriver& login) { login.Click(L"cancelbtn"); });
    EXPECT_EQ(machine.Run(), 0);
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, L"数据初始化失败，请检查数据文件是否完整");
}

TEST(AutoRunTest, QueryAnswersOneZeroOr255AndChangeGoesThroughTheLauncher) {
    uitest::UiWorld world(uitest::UiWorld::Options{{}, {}, false});
    const std::string program = ToAnsi(platform::ModuleFileName());
    // QueryAutoRun answers 255 when the Run key can't be reached, 0 when the value is absent or
    // names another program, and 1 when it names this module in quotes.
    HeadlessDesktop::SetRunKeyAvailable(false);
    EXPECT_EQ(QueryAutoRun(), 255);
    HeadlessDesktop::SetRunKeyAvailable(true);
    HeadlessDesktop::RemoveRunKeyValue(L"quorvin");
    EXPECT_EQ(QueryAutoRun(), 0);
    HeadlessDesktop::SetRunKeyValue(L"quorvin", "\"" + program + "\"");
    EXPECT_EQ(QueryAutoRun(), 1);
    HeadlessDesktop::SetRunKeyValue(L"quorvin", "\"/elsewhere/Quorvin.exe\"");
    EXPECT_EQ(QueryAutoRun(), 0);

    // The comparison ignores case, and two empty strings do not count as naming the program.
    EXPECT_TRUE(RunValueNamesProgram("C:\\Program Files\\Quorvin\\QUORVIN.EXE", "c:\\program files\\quorvin\\quorvin.exe"));
    EXPECT_FALSE(RunValueNamesProgram("", ""));

    // ChangeAutoRun writes no key itself: it opens qvnlaunch.exe, quoted and appended to the given
    // directory, with /registerautorun or /unregisterautorun, and returns 1 for each.
    EXPECT_EQ(ChangeAutoRun(L"C:\\Q\\", true), 1);
    EXPECT_EQ(ChangeAutoRun(L"C:\\Q\\", false), 1);
    const auto opened = platform::headless::ShellOpenLog();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].verb, L"open");
    EXPECT_EQ(opened[0].file, L"\"C:\\Q\\qvnlaunch.exe\"");
    EXPECT_EQ(opened[0].parameters, L"/registerautorun");
    EXPECT_EQ(opened[1].file, L"\"C:\\Q\\qvnlaunch.exe\"");
    EXPECT_EQ(opened[1].parameters, L"/unregisterautorun");
}

}  // namespace
