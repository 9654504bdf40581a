// Pop-up menus, tray icons, the Run key, the single-instance event and the crash-dump handler on the
// headless desktop: scripted answers and the record of what the program asked for.
#include "platform/CrashDump.h"
#include "platform/PopupMenu.h"
#include "platform/RunKey.h"
#include "platform/SingleInstance.h"
#include "platform/TrayIcon.h"
#include "TestDesktop.h"

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;
using platformtest::Seen;

using ShellHeadlessTest = DesktopTest;

PopupMenu TrayMenu() {
    PopupMenu menu;
    menu.Add(3237, L"注销登录").AddSeparator().Add(3224, L"设置").AddSeparator().Add(3227, L"帮助", false, true);
    menu.AddSeparator().Add(3230, L"退出", true);
    return menu;
}

TEST_F(ShellHeadlessTest, MenusAnswerFromTheScriptAndRecordWhatWasOffered) {
    OwnWindow main;
    main.Create(L"quorvinWnd", {0, 0, 10, 10});
    Desktop::ScriptMenuItem(L"设置");
    Desktop::ScriptMenuCommand(3230);
    Desktop::ScriptMenuCommand(0);

    Rect button{10, 10, 50, 30};
    EXPECT_EQ(ShowPopupMenu(TrayMenu(), main.wnd, {800, 600}, kMenuRightAlign | kMenuReturnCommand), 3224u);
    EXPECT_EQ(ShowPopupMenu(TrayMenu(), main.wnd, {10, 32}, kMenuLeftButton, &button), 3230u);
    EXPECT_EQ(ShowPopupMenu(TrayMenu(), main.wnd, {1, 1}, 0), 0u);  // dismissed
    EXPECT_EQ(ShowPopupMenu(TrayMenu(), main.wnd, {1, 1}, 0), 0u);  // nothing scripted: dismissed

    // Without kMenuReturnCommand the choice also reaches the owner as a command.
    main.seen.clear();
    Desktop::RunPosted();
    EXPECT_EQ(main.Only({kWmCommand}), (std::vector<Seen>{{kWmCommand, 3230, 0}}));

    auto log = Desktop::MenuLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].flags, kMenuRightAlign | kMenuReturnCommand);
    EXPECT_EQ(log[0].at, (Point{800, 600}));
    EXPECT_FALSE(log[0].hasExclude);
    EXPECT_TRUE(log[1].hasExclude);
    EXPECT_EQ(log[1].exclude, button);
    const auto& items = log[0].menu.items;
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(items[1].separator);
    EXPECT_TRUE(items[4].disabled);
    EXPECT_TRUE(items[6].checked);
    EXPECT_EQ(items[6].text, L"退出");
    EXPECT_EQ(log[3].result, 0u);
}

TEST_F(ShellHeadlessTest, ScriptedChoiceTheMenuDoesNotOfferIsAnError) {
    struct Case {
        const char* name;
        bool byText;
        std::uint32_t command;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"unknown command", false, 9999, L""},
        {"unknown text", true, 0, L"关于"},
        {"disabled item", false, 3227, L""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.byText) {
            Desktop::ScriptMenuItem(test.text);
        } else {
            Desktop::ScriptMenuCommand(test.command);
        }
        EXPECT_THROW(ShowPopupMenu(TrayMenu(), kNoWindow, {0, 0}, kMenuReturnCommand), std::logic_error);
    }
}

TEST_F(ShellHeadlessTest, TrayIconLifecycleAndTaskbarRestart) {
    MessageId callback = RegisterMessage(L"WM_TRAYICON");
    MessageId taskbarCreated = RegisterMessage(L"TaskbarCreated");
    OwnWindow main;
    main.Create(L"quorvinWnd", {0, 0, 10, 10});
    TrayIcon icon;
    icon.window = main.wnd;
    icon.id = 109;
    icon.callbackMessage = callback;
    icon.iconResource = 107;
    icon.tip = L"Quorvin";
    ASSERT_TRUE(AddTrayIcon(icon));
    EXPECT_FALSE(AddTrayIcon(icon));  // already there
    icon.tip = L"Quorvin 2";
    ASSERT_TRUE(ModifyTrayIcon(icon));
    ASSERT_EQ(Desktop::TrayIcons().size(), 1u);
    EXPECT_EQ(Desktop::TrayIcons()[0].tip, L"Quorvin 2");

    main.seen.clear();
    ASSERT_TRUE(Desktop::ClickTrayIcon(109, kWmRButtonUp));
    Desktop::RestartTaskbar();
    EXPECT_TRUE(Desktop::TrayIcons().empty());
    EXPECT_FALSE(ModifyTrayIcon(icon));
    Desktop::RunPosted();
    EXPECT_EQ(main.Only({callback, taskbarCreated}),
              (std::vector<Seen>{{callback, 109, kWmRButtonUp}, {taskbarCreated, 0, 0}}));
    EXPECT_FALSE(DeleteTrayIcon(main.wnd, 109));
}

TEST_F(ShellHeadlessTest, RunKeyValue) {
    std::string data = "unchanged";
    EXPECT_EQ(ReadRunKeyValue(L"quorvin", data), RunKeyRead::ValueMissing);
    Desktop::SetRunKeyValue(L"quorvin", "\"C:\\Program Files\\Quorvin\\Quorvin.exe\"");
    EXPECT_EQ(ReadRunKeyValue(L"quorvin", data), RunKeyRead::Found);
    EXPECT_EQ(data, "\"C:\\Program Files\\Quorvin\\Quorvin.exe\"");
    Desktop::SetRunKeyValue(L"quorvin", std::string(300, 'x'));
    ReadRunKeyValue(L"quorvin", data);
    EXPECT_EQ(data.size(), 260u);
    Desktop::SetRunKeyAvailable(false);
    EXPECT_EQ(ReadRunKeyValue(L"quorvin", data), RunKeyRead::KeyUnavailable);
}

TEST_F(ShellHeadlessTest, SingleInstanceEvent) {
    EXPECT_EQ(CreateSingleInstanceEvent(L"QuorVin"), NamedEventResult::Created);
    EXPECT_EQ(CreateSingleInstanceEvent(L"QuorVin"), NamedEventResult::AlreadyExists);
    Desktop::Reset();
    Desktop::AddExistingNamedEvent(L"QuorVin");
    EXPECT_EQ(CreateSingleInstanceEvent(L"QuorVin"), NamedEventResult::AlreadyExists);
    EXPECT_TRUE(Desktop::CreatedNamedEvents().empty());
    Desktop::SetNamedEventsFail(true);
    EXPECT_EQ(CreateSingleInstanceEvent(L"Other"), NamedEventResult::Failed);
}

TEST_F(ShellHeadlessTest, CrashDumpHandlerIsRecorded) {
    EXPECT_FALSE(Desktop::CrashHandlerInstalled());
    ASSERT_TRUE(InstallCrashDumpHandler(L"."));
    EXPECT_TRUE(Desktop::CrashHandlerInstalled());
    EXPECT_EQ(Desktop::CrashDumpDirectory(), L".");
    RemoveCrashDumpHandler();
    EXPECT_FALSE(Desktop::CrashHandlerInstalled());
}

}  // namespace
