// The main window.
#include "ui/CMainWnd.h"

#include "app/AppContext.h"
#include "app/Settings.h"
#include "chat/ChatDetection.h"
#include "net/ServerApi.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"
#include "platform/MessageIds.h"
#include "platform/PopupMenu.h"
#include "platform/Process.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "text/Encoding.h"
#include "ui/BindControl.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CLoginWnd.h"
#include "ui/CMiniChatDialog.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "uikit/Label.h"

#include <cstdio>
#include <stdexcept>

// A process-wide pointer to the main window. The destructor clears it only when it points at this
// object.
CMainWnd* g_mainWnd = nullptr;

namespace {

// Caption of the main window's message boxes and tip of the tray icon.
const wchar_t* const kCaption = L"Quorvin";
// The bar's window: popup, visible, caption, system menu, thick frame, minimise and maximise box.
constexpr std::uint32_t kDockedStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsCaption |
                                       platform::kWsSysMenu | platform::kWsThickFrame | platform::kWsMinimizeBox |
                                       platform::kWsMaximizeBox;

}  // namespace

// The settings source reads the application values each time it is called, so later changes to the
// settings take effect without rebuilding anything. The hooks capture this. The delivery and
// docking objects that hold them are members, so they end with this window.
CMainWnd::CMainWnd(CAppContext& app) : m_app(app) {
    chat::SettingsSource settings = [&app] {
        chat::ChatSettings values;
        values.sendCtrl = app.m_sendCtrl;
        values.defaultQq = app.m_defaultQq;
        values.sorbBottom = app.m_sorbBottom;
        return values;
    };
    chat::DeliveryHooks hooks;
    hooks.isLoggedIn = [&app] { return app.m_login.loggedIn; };
    hooks.showLoginWindow = [this] { ShowLoginWindow(true); };
    // The pending delivery is finished later by a timer tick. OnTimer kills that timer before
    // calling DeliverPendingReply, so it fires once per arming.
    hooks.startPendingTimer = [this] {
        return SetTimer(chat::kPendingDeliveryTimer, chat::kPendingDeliveryDelayMs);
    };
    // A use is queued only when the server id matches a stored answer and an edit queue exists;
    // any other id is dropped.
    hooks.answerUsed = [&app](int serverId) {
        const FaqInfo* answer = app.m_repository.FindAnswerByServerId(serverId);
        if (answer && app.m_edits) app.m_edits->QueueAnswerUse(*answer);
    };
    hooks.loadImage = [](const std::wstring& path, platform::Bitmap& bitmap) {
        return platform::LoadImageFile(path, bitmap);
    };
    m_delivery = std::make_unique<chat::ReplyDelivery>(app.m_chat, &app.m_repository, settings, hooks);
    chat::DockHooks dock;
    // Each dock hook checks its window first, because CreateDockedWindows may have failed to
    // create either one.
    dock.keywordEntered = [this] { return m_miniChat && m_miniChat->KeywordEntered(); };
    dock.placeSearchList = [this] {
        if (m_miniChat) m_miniChat->PlaceSearchList(false);
    };
    dock.dockPanel = [this](platform::NativeWnd chatWnd) {
        if (m_faqWnd) m_faqWnd->DockBeside(chatWnd);
    };
    m_docking = std::make_unique<chat::ChatDocking>(app.m_chat, settings, dock);
}

// The chat tracking keeps window handles of its own. They are reset here so that nothing uses the
// handles of destroyed windows.
CMainWnd::~CMainWnd() {
    if (g_mainWnd == this) g_mainWnd = nullptr;
    m_app.m_chat.miniChatWnd = platform::kNoWindow;
    m_app.m_chat.faqWnd = platform::kNoWindow;
}

// The main window is shrunk to zero size at once and hidden by a later timer. The welcome timer is
// set only on a first run. Any exception is rethrown with this method's name in front.
void CMainWnd::InitWindow() {
    try {
        if (auto* version = ui::BindControl<uikit::Label>(*this, GetWindowClassName(), L"lblver")) {
            version->SetText(L"版本 ：Ver " + m_app.m_version);
        }
        CreateDockedWindows();
        SetTimer(platform::kTimerChatPoll, platform::kChatPollMs);
        SetTimer(platform::kTimerPruneTargets, platform::kPruneTargetsMs);
        MoveWindow(0, 0, 0, 0);
        SetTimer(platform::kTimerHideMain, platform::kHideMainMs);
        if (m_app.m_firstRun) SetTimer(platform::kTimerWelcome, platform::kWelcomeMs);
        // The shell broadcasts "TaskbarCreated" when the taskbar is recreated. HandleMessageOf
        // then adds the tray icon again.
        m_taskbarCreated = platform::RegisterMessage(L"TaskbarCreated");
        AddTrayIcon();
        m_app.m_updateCheck.Start(net::UpdateCheckUrl(m_app.m_session), m_app.ProgramFile(L""), GetHWND());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("CMainWnd::Init: ") + e.what());
    }
}

// A window that fails to create is reported and dropped, and the rest runs without it. Only
// created windows publish their handles to m_app.m_chat. ChatPoll does nothing while either handle
// is missing.
void CMainWnd::CreateDockedWindows() {
    m_miniChat = std::make_unique<CMiniChatDialog>(m_app);
    if (m_miniChat->Create(platform::kNoWindow, L"ChatDialog", kDockedStyle, 0) == platform::kNoWindow) {
        std::fprintf(stderr, "CMainWnd: the search bar could not be created: %s\n", ToUtf8(m_miniChat->SkinError()).c_str());
        m_miniChat.reset();
    }
    m_faqWnd = std::make_unique<ui::CFaqSortWnd>(m_app, ui::FaqWndMode::Docked);
    if (m_faqWnd->Create(platform::kNoWindow, ui::CFaqSortWnd::kDockedTitle, ui::CFaqSortWnd::kWindowStyle, 0) ==
        platform::kNoWindow) {
        std::fprintf(stderr, "CMainWnd: the knowledge-base panel could not be created: %s\n",
                     ToUtf8(m_faqWnd->SkinError()).c_str());
        m_faqWnd.reset();
    }
    if (m_faqWnd) {
        m_faqWnd->SetReplyDelivery(m_delivery.get());
        m_app.m_chat.faqWnd = m_faqWnd->GetHWND();
    }
    if (m_miniChat) {
        m_miniChat->SetFaqWnd(m_faqWnd.get());
        m_miniChat->SetMainWindow(GetHWND());
        m_miniChat->SetReplyDelivery(m_delivery.get());
        m_app.m_chat.miniChatWnd = m_miniChat->GetHWND();
    }
    // No chat window yet: they wait off screen.
    m_docking->DockWindows(platform::kNoWindow);
}

// m_tray is kept so that the same icon can be deleted and added again after the taskbar is
// recreated.
void CMainWnd::AddTrayIcon() {
    m_tray.window = GetHWND();
    m_tray.id = ui::kTrayIconId;
    m_tray.callbackMessage = platform::RegisterMessage(L"WM_TRAYICON");
    m_tray.iconResource = ui::kAppIconResource;
    m_tray.tip = kCaption;
    platform::AddTrayIcon(m_tray);
}

// Every default key event, Enter and Escape among them, is swallowed, so no key closes the main
// window.
bool CMainWnd::ResponseDefaultKeyEvent(int) { return true; }

platform::LResult CMainWnd::HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                                platform::LParam lParam, bool& handled) {
    try {
        handled = HandleMessageOf(message, wParam, lParam);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("CMainWnd::HandleMessage: ") + e.what());
    }
    return 0;
}

// kWmDestroy returns false so that the base class still destroys the window after CloseDown.
bool CMainWnd::HandleMessageOf(platform::MessageId message, platform::WParam wParam, platform::LParam lParam) {
    switch (message) {
    case platform::kWmTimer:
        OnTimer(wParam);
        return true;
    case platform::kWmCommand:
        OnCommand(static_cast<std::uint32_t>(platform::LowWord(wParam)));
        return true;
    case platform::kWmBannerArrived:
        m_app.m_banner = m_app.m_updateCheck.Banner();
        if (m_faqWnd) m_faqWnd->ReloadBanner();
        return true;
    case platform::kWmRebuildTags:
        if (m_faqWnd) m_faqWnd->RebuildTags();
        return true;
    case platform::kWmOpenNewAnswer:
        if (m_faqWnd) m_faqWnd->OpenNewAnswerEditor();
        return true;
    case platform::kWmDestroy:
        CloseDown();
        return false;  // the window goes on to be destroyed
    default:
        break;
    }
    // A tray message for another icon id is still consumed, but it does nothing.
    if (m_tray.callbackMessage != 0 && message == m_tray.callbackMessage) {
        if (wParam == ui::kTrayIconId) OnTrayEvent(lParam);
        return true;
    }
    if (m_taskbarCreated != 0 && message == m_taskbarCreated) {
        platform::DeleteTrayIcon(GetHWND(), m_tray.id);
        platform::AddTrayIcon(m_tray);
        return true;
    }
    return false;
}

void CMainWnd::OnTimer(std::uintptr_t id) {
    // A timer must not end the program: what went wrong in one tick is reported and the next tick
    // tries again.
    try {
        switch (id) {
        case platform::kTimerChatPoll:
            ChatPoll();
            break;
        case platform::kTimerHideMain:
            KillTimer(platform::kTimerHideMain);
            ShowWindow(false);
            break;
        case platform::kTimerWelcome:
            KillTimer(platform::kTimerWelcome);
            ShowWelcome();
            break;
        case platform::kTimerPruneTargets:
            chat::PruneChatTargets(m_app.m_chat);
            break;
        case platform::kTimerPendingDelivery:
            KillTimer(platform::kTimerPendingDelivery);
            m_delivery->DeliverPendingReply();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CMainWnd timer %u: %s\n", static_cast<unsigned>(id), e.what());
    }
}

// Nothing happens while either docked window is missing or a delivery is in progress. The current
// target changes only while the panel is expanded. For example, if A is detected while B is
// current and the panel is collapsed, B stays current and the windows dock beside B's window. With
// no detected target, they go off screen.
void CMainWnd::ChatPoll() {
    chat::ChatTracking& chat = m_app.m_chat;
    if (chat.miniChatWnd == platform::kNoWindow || chat.faqWnd == platform::kNoWindow || !chat.deliveryIdle) return;
    std::shared_ptr<chat::ChatTarget> found = chat::DetectChatTarget(chat);
    if (found && found != chat.current && PanelExpanded()) chat.current = found;
    if (found && chat.current && chat.current->wnd != platform::kNoWindow) {
        m_docking->DockWindows(chat.current->wnd);
    } else {
        m_docking->DockWindows(platform::kNoWindow);
    }
}

bool CMainWnd::PanelExpanded() const { return m_faqWnd && m_faqWnd->IsExpanded(); }

// Only one management window exists at a time. A second request while it is open brings it to the
// front. ShowModal returns when it closes, and it is destroyed then, also when Create failed.
void CMainWnd::OpenManageWindow() {
    if (m_manageWnd) {
        platform::BringWindowToFront(m_manageWnd->GetHWND());
        return;
    }
    m_manageWnd = std::make_unique<ui::CFaqSortWnd>(m_app, ui::FaqWndMode::Manage);
    m_manageWnd->SetReplyDelivery(m_delivery.get());
    if (m_manageWnd->Create(platform::kNoWindow, L"", ui::CFaqSortWnd::kWindowStyle, 0) != platform::kNoWindow) {
        m_manageWnd->CenterWindow();
        m_manageWnd->ShowModal();
    }
    m_manageWnd.reset();
}

// The first-run flag is cleared and saved even when no web-page seam is set, so the welcome timer
// is armed on one run only.
void CMainWnd::ShowWelcome() {
    if (ui::Seams().openWebPage) {
        ui::Seams().openWebPage(GetHWND(), {m_app.m_session.ServerBase() + net::kWelcomePath, L"欢迎您", 600, 650});
    }
    m_app.m_firstRun = false;
    SaveSettings(m_app);
}

// The tray callback carries the mouse message in lParam. A left click or double-click opens the
// management window; a right click opens the menu.
void CMainWnd::OnTrayEvent(platform::LParam mouseMessage) {
    switch (static_cast<platform::MessageId>(mouseMessage)) {
    case platform::kWmLButtonUp:
    case platform::kWmLButtonDblClk:
        OpenManageWindow();
        return;
    case platform::kWmRButtonUp:
        ShowTrayMenu();
        return;
    default:
        return;
    }
}

// Bringing the window to the foreground first and posting a null message after the menu is the
// usual platform pattern, so the menu closes when the user clicks elsewhere.
void CMainWnd::ShowTrayMenu() {
    platform::PopupMenu menu;
    menu.Add(ui::kCmdLoginLogout, m_app.m_login.loggedIn ? L"注销登录" : L"用户登录");
    menu.AddSeparator().Add(ui::kCmdSettings, L"设置");
    menu.AddSeparator().Add(ui::kCmdHelp, L"帮助");
    menu.AddSeparator().Add(ui::kCmdExit, L"退出");
    platform::SetForegroundWindow(GetHWND());
    platform::ShowPopupMenu(menu, GetHWND(), platform::GetCursorPos(), platform::kMenuRightAlign);
    PostMessage(platform::kWmNull);
}

// The command id is the low word of wParam.
void CMainWnd::OnCommand(std::uint32_t command) {
    switch (command) {
    case ui::kCmdSettings:
        if (ui::Seams().openSettings) ui::Seams().openSettings(GetHWND());
        return;
    case ui::kCmdHelp:
        platform::OpenWithShell(net::WebBaseUrl() + net::kHelpPath);
        return;
    case ui::kCmdExit:
        Close(0);
        return;
    case ui::kCmdLoginLogout:
        LoginOrLogout();
        return;
    default:
        return;
    }
}

// When logged in, the log-out must be confirmed; answering No leaves the login unchanged. When
// logged out, the login window opens directly.
void CMainWnd::LoginOrLogout() {
    if (m_app.m_login.loggedIn) {
        if (platform::ShowMessageBox(GetHWND(), L"确定要注销当前登录帐号吗？", kCaption, platform::MsgIcon::Question,
                                     platform::MsgButtons::YesNo) != platform::MsgResult::Yes) {
            return;
        }
        m_app.m_login.loggedIn = false;
    }
    // Logged out on purpose: a remembered automatic login must not undo it at once.
    ShowLoginWindow(false);
}

// The panel is refreshed whatever the login window ended with, so its welcome text and tags match
// the new state.
void CMainWnd::ShowLoginWindow(bool autoLoginAllowed) {
    ::ShowLoginWindow(m_app, platform::kNoWindow, autoLoginAllowed);
    if (m_faqWnd) m_faqWnd->Refresh();
}

// The flag makes a second call do nothing. The tag bar's height is saved only when it differs from
// the stored value. The handles in m_app.m_chat are cleared before each window is destroyed, and
// the quit message ends the message loop.
void CMainWnd::CloseDown() {
    if (m_closedDown) return;
    m_closedDown = true;
    KillTimer(platform::kTimerChatPoll);
    KillTimer(platform::kTimerWelcome);
    m_app.m_chat.miniChatWnd = platform::kNoWindow;
    m_miniChat.reset();
    if (m_faqWnd) {
        const int tagHeight = m_faqWnd->TagBarHeight();
        if (tagHeight != m_app.m_tagHeight) {
            m_app.m_tagHeight = tagHeight;
            SaveSettings(m_app);
        }
        m_app.m_chat.faqWnd = platform::kNoWindow;
        m_faqWnd.reset();
    }
    platform::DeleteTrayIcon(GetHWND(), m_tray.id);
    platform::PostQuitMessage(0);
}
