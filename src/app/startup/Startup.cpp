// Start-up and shutdown.
#include "app/startup/Startup.h"

#include "app/AppContext.h"
#include "app/DataLayer.h"
#include "app/startup/Upgrade.h"
#include "platform/CrashDump.h"
#include "platform/FileSystem.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/ProgramRuntime.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "ui/CLoginWnd.h"
#include "ui/CMainWnd.h"
#include "ui/CRegisterWebWnd.h"
#include "ui/CSettingWnd.h"
#include "ui/CShortCutWnd.h"
#include "ui/CSyncFaqInfoWnd.h"
#include "ui/FaqEditors.h"
#include "ui/WindowSeams.h"

#include <memory>

namespace {

constexpr std::uint32_t kLoginStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                      platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;

// The seams this run fills, for the run's context only: emptied again when the run ends, so that
// nothing keeps reaching a context that is gone. The synchronisation window and the login window
// are reached through their seams from the windows that may not include them.
class RunSeams {
public:
    explicit RunSeams(CAppContext& app) {
        ui::WindowSeams& seams = ui::Seams();
        seams.runSync = [&app](platform::NativeWnd owner, ui::SyncKind kind) {
            return RunSyncWindow(app, owner, kind);
        };
        seams.showLogin = [&app](platform::NativeWnd owner, bool autoLogin) {
            return ShowLoginWindow(app, owner, autoLogin);
        };
        seams.openSettings = [&app](platform::NativeWnd owner) { ShowSettingsWindow(app, owner); };
        seams.openShortcutReplies = [&app](platform::NativeWnd owner) { ShowShortcutRepliesWindow(app, owner); };
        seams.openWebPage = [&app](platform::NativeWnd owner, const ui::WebPageRequest& page) {
            ShowWebPage(app, owner, page);
        };
        seams.openSignUp = [&app](platform::NativeWnd owner, const ui::WebPageRequest& page) {
            return ShowSignUpPage(app, owner, page);
        };
        seams.knowledgeBaseCommand = [&app](ui::CFaqSortWnd& window, std::uint32_t command) {
            ui::RunFaqEditorCommand(app, window, command);
        };
        seams.openNewAnswer = [&app](platform::NativeWnd owner, int categoryId) {
            ui::OpenNewAnswerEditor(app, owner, categoryId);
        };
    }
    ~RunSeams() {
        ui::Seams().runSync = nullptr;
        ui::Seams().showLogin = nullptr;
        ui::Seams().openSettings = nullptr;
        ui::Seams().openShortcutReplies = nullptr;
        ui::Seams().openWebPage = nullptr;
        ui::Seams().openSignUp = nullptr;
        ui::Seams().knowledgeBaseCommand = nullptr;
        ui::Seams().openNewAnswer = nullptr;
    }
    RunSeams(const RunSeams&) = delete;
    RunSeams& operator=(const RunSeams&) = delete;
};

void RunMainWindow(CAppContext& app) {
    auto mainWnd = std::make_unique<CMainWnd>(app);
    g_mainWnd = mainWnd.get();
    if (mainWnd->Create(platform::kNoWindow, CMainWnd::kTitle, platform::kWsVisible | platform::kWsOverlappedWindow, 0) !=
        platform::kNoWindow) {
        mainWnd->CenterWindow();
        platform::RunMessageLoop();
    }
    g_mainWnd = nullptr;
}

}  // namespace

int RunQuorvin(const StartupOptions& options) {
    g_app = new CAppContext();
    g_app->m_programDir = options.programDir.empty() ? platform::ProgramDirectory() : options.programDir;
    // A database that cannot be opened has been reported; the program goes on without it.
    InitializeDataLayer(*g_app);

    if (OfferUpgrade(g_app->m_programDir, g_app->m_version)) {
        const std::wstring installer = InstallerFile(g_app->m_programDir);
        ShutdownAppContext();
        platform::StartProcess(installer);
        return 0;
    }

    void* richEdit = platform::LoadRichEditModule();
    // Without COM there are no windows to show; the context still goes, so that its worker stops.
    if (!platform::InitializeComRuntime()) {
        platform::FreeRichEditModule(richEdit);
        ShutdownAppContext();
        return 0;
    }
    platform::InstallCrashDumpHandler(L".");
    // A copy already running keeps the agent; this one ends without a word.
    if (platform::CreateSingleInstanceEvent(L"QuorVin") != platform::NamedEventResult::Created) {
        platform::UninitializeComRuntime();
        platform::FreeRichEditModule(richEdit);
        ShutdownAppContext();
        platform::RemoveCrashDumpHandler();
        return 0;
    }

    if (g_app->m_edits) g_app->m_edits->QueueStartNotice();
    g_app->m_startingUp = false;
    {
        RunSeams seams(*g_app);
        CLoginWnd login(*g_app);
        login.SetStartupLogin(true);
        login.SetAutoLoginAllowed(true);
        if (login.Create(platform::kNoWindow, L"", kLoginStyle, 0) != platform::kNoWindow) {
            login.CenterWindow();
            login.ShowModal();
        }
        if (g_app->m_login.loggedIn) RunMainWindow(*g_app);
        ShutdownAppContext();
        platform::UninitializeComRuntime();
        platform::FreeRichEditModule(richEdit);
    }
    platform::RemoveCrashDumpHandler();
    return 0;
}
