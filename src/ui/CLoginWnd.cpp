// The login window.
#include "ui/CLoginWnd.h"

#include "app/AppContext.h"
#include "app/Settings.h"
#include "platform/MessageBox.h"
#include "platform/MessageIds.h"
#include "net/ServerApi.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "text/Encoding.h"
#include "ui/BindControl.h"
#include "ui/WindowSeams.h"
#include "ui/models/LoginForm.h"
#include "uikit/Button.h"
#include "uikit/Edit.h"
#include "uikit/Event.h"

namespace {

// Caption of every message box the login window shows.
const wchar_t* const kCaption = L"Quorvin";
// There is no thick frame and no minimise or maximise box, so the login dialog cannot be resized
// and has only its caption and system menu.
constexpr std::uint32_t kDialogStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                       platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;

}  // namespace

// The window lives on the stack, so it is gone when ShowModal returns. The result is read from
// app.m_login.loggedIn afterwards, not from the window's close code. If Create fails, the result
// is whatever login state was already there.
bool ShowLoginWindow(CAppContext& app, platform::NativeWnd owner, bool autoLoginAllowed) {
    CLoginWnd login(app);
    login.SetAutoLoginAllowed(autoLoginAllowed);
    if (login.Create(owner, L"", kDialogStyle, 0) != platform::kNoWindow) {
        login.CenterWindow();
        login.ShowModal();
    }
    return app.m_login.loggedIn;
}

CLoginWnd::CLoginWnd(CAppContext& app) : m_app(app) {}

// Destroying the request aborts it: no reply reaches a window that is gone.
CLoginWnd::~CLoginWnd() = default;

// The control is looked up by name under this window's class name. Every use below checks the
// pointer for null, so a skin without a control still works.
template <class T>
T* CLoginWnd::Bind(const wchar_t* name) {
    return ui::BindControl<T>(*this, GetWindowClassName(), name);
}

// The boxes are filled before any automatic login, because StartLogin reads its name and password
// from them.
void CLoginWnd::InitWindow() {
    m_username = Bind<uikit::Edit>(L"username");
    m_password = Bind<uikit::Edit>(L"password");
    m_loginBtn = Bind<uikit::Button>(L"loginbtn");
    m_cancelBtn = Bind<uikit::Button>(L"cancelbtn");
    m_registerBtn = Bind<uikit::Button>(L"registerbtn");
    m_forgetBtn = Bind<uikit::Button>(L"forgetbtn");
    m_saveInfo = Bind<uikit::CheckBox>(L"saveinfo");
    m_autoLogin = Bind<uikit::CheckBox>(L"autologin");
    m_loading = Bind<uikit::Control>(L"loginloading");
    ShowLoading(false);

    // The name and password are filled in only when a user name was remembered. The password box
    // gets whatever net::RecallPassword returns for the stored password.
    if (!m_app.m_login.userName.empty()) {
        if (m_username) m_username->SetText(m_app.m_login.userName);
        if (m_password) m_password->SetText(net::RecallPassword(m_app.m_password));
    }
    if (m_saveInfo) m_saveInfo->SetChecked(m_app.m_savePassword, false);
    if (m_autoLogin) m_autoLogin->SetChecked(m_app.m_autoLogin, false);

    // The automatic login starts only when both the stored setting and the opener allow it. After
    // a deliberate log-out, CMainWnd passes false.
    if (m_app.m_autoLogin && m_autoLoginAllowed) StartLogin();
    // The automatic login may have put the focus on the box it found empty.
    if (m_username && !(m_password && m_password->IsFocused())) m_username->SetFocus();
}

std::wstring CLoginWnd::NameText() const { return m_username ? m_username->Text() : std::wstring(); }
std::wstring CLoginWnd::PasswordText() const { return m_password ? m_password->Text() : std::wstring(); }

// The message box is modal. Focus then goes to the box at fault; with a null focus it is left
// where it was.
void CLoginWnd::Error(const std::wstring& text, uikit::Control* focus) {
    platform::ShowMessageBox(GetHWND(), text, kCaption, platform::MsgIcon::Error);
    if (focus) focus->SetFocus();
}

// A second call while a request is out is ignored, so repeated clicks or Enter presses send one
// request.
void CLoginWnd::StartLogin() {
    if (IsWaiting()) return;
    const std::wstring password = PasswordText();
    switch (ui::CheckLoginInput(NameText(), password)) {
    case ui::LoginInputCheck::EmptyName:
        Error(ui::kEnterUserNameText, m_username);
        return;
    case ui::LoginInputCheck::EmptyPassword:
        Error(ui::kEnterPasswordText, m_password);
        return;
    case ui::LoginInputCheck::Ok:
        break;
    }
    // The name goes through net::ApplyAdminRule and is written back into the box. The box then
    // shows the name actually sent, and Finish later saves that same text.
    const std::wstring name = net::ApplyAdminRule(NameText());
    if (m_username) m_username->SetText(name);

    ShowLoading(true);
    // The request is given this window's handle, and its outcome comes back as kWmHttpGetReply or
    // kWmHttpGetFailed in HandleCustomMessage. The form is disabled only after the request
    // started, so a failed start leaves it usable.
    m_request = net::BeginLogin(m_app.m_session, name, password, GetHWND());
    if (!m_request) {
        ShowLoading(false);
        Error(ui::kLoginFailedText, nullptr);
        return;
    }
    SetFormEnabled(false);
}

// The cancel button is not in the list, so it stays enabled while waiting and can abort the
// request.
void CLoginWnd::SetFormEnabled(bool enabled) {
    for (uikit::Control* control : std::initializer_list<uikit::Control*>{
             m_username, m_password, m_registerBtn, m_forgetBtn, m_saveInfo, m_autoLogin, m_loginBtn}) {
        if (control) control->SetEnabled(enabled);
    }
}

void CLoginWnd::ShowLoading(bool show) {
    if (m_loading) m_loading->SetVisible(show);
}

// When idle, the window closes with code 2. While waiting, dropping the request aborts it, and the
// window stays open with the form restored.
void CLoginWnd::CancelOrClose() {
    if (!IsWaiting()) {
        Close(2);
        return;
    }
    m_request.reset();
    ShowLoading(false);
    SetFormEnabled(true);
}

void CLoginWnd::Notify(uikit::Notification& n) {
    const std::wstring& type = n.type;
    if (!n.sender) return;
    if (type == L"click") {
        if (n.sender == m_loginBtn) StartLogin();
        else if (n.sender == m_cancelBtn) CancelOrClose();
        else if (n.sender == m_registerBtn) OpenSignUp();
        else if (n.sender == m_forgetBtn) OpenPasswordReset();
        return;
    }
    // Enter in the name box moves on to the password only when a name was typed. Enter in the
    // password box logs in.
    if (type == L"return") {
        if (n.sender == m_password) StartLogin();
        else if (n.sender == m_username && !NameText().empty() && m_password) m_password->SetFocus();
        return;
    }
    // The two check boxes depend on each other. The current states go to ui::SavePasswordChanged
    // or ui::AutoLoginChanged, and only the other box is set from the result.
    if (type == L"selectchanged") {
        ui::LoginChecks checks{m_saveInfo && m_saveInfo->IsChecked(), m_autoLogin && m_autoLogin->IsChecked()};
        if (n.sender == m_saveInfo) {
            checks = ui::SavePasswordChanged(checks, m_saveInfo->IsChecked());
            if (m_autoLogin) m_autoLogin->SetChecked(checks.autoLogin, false);
        } else if (n.sender == m_autoLogin) {
            checks = ui::AutoLoginChanged(checks, m_autoLogin->IsChecked());
            if (m_saveInfo) m_saveInfo->SetChecked(checks.savePassword, false);
        }
    }
}

// Escape keeps the base behaviour. Keys other than Enter are not handled here.
bool CLoginWnd::ResponseDefaultKeyEvent(int key) {
    if (key == uikit::kKeyEscape) return SkinWindow::ResponseDefaultKeyEvent(key);
    if (key != uikit::kKeyReturn) return false;
    // In the two boxes Enter is their own "return": on to the password, or log in.
    if ((m_username && m_username->IsFocused()) || (m_password && m_password->IsFocused())) return false;
    StartLogin();
    return true;
}

// Only the two request messages count as handled; every other message is passed on.
platform::LResult CLoginWnd::HandleCustomMessage(platform::MessageId message, platform::WParam, platform::LParam,
                                                 bool& handled) {
    handled = true;
    if (message == platform::kWmHttpGetReply) {
        OnReply();
        return 0;
    }
    if (message == platform::kWmHttpGetFailed) {
        OnFailed();
        return 0;
    }
    handled = false;
    return 0;
}

// A message that arrives after a cancel finds no request and is ignored.
void CLoginWnd::OnFailed() {
    if (!IsWaiting()) return;
    m_request.reset();
    ShowLoading(false);
    platform::ShowMessageBox(GetHWND(), ui::kLoginTimeoutText, kCaption, platform::MsgIcon::None);
    SetFormEnabled(true);
}

// The body is copied out before the request is reset, because resetting destroys it. The reply is
// applied to m_app.m_login before its outcome is checked, so a refusal updates it too. Only login
// == 1 counts as success; its errinfo is shown as a notice first.
void CLoginWnd::OnReply() {
    if (!IsWaiting()) return;
    ShowLoading(false);
    const std::string body = m_request->ResponseBody();
    m_request.reset();
    const net::LoginReply reply = net::ParseLoginReply(net::LoginReplyText(body), m_app.m_session.ServerBase());
    net::ApplyLoginReply(reply, m_app.m_login);
    if (reply.login == 1) {
        if (!reply.errinfo.empty()) {
            platform::ShowMessageBox(GetHWND(), reply.errinfo, kCaption, platform::MsgIcon::None);
        }
        Finish(reply);
        return;
    }
    // A refusal that carries both a text and a page asks whether to open that page. A text alone
    // is just shown.
    if (!reply.errinfo.empty() && !reply.url.empty()) {
        if (platform::ShowMessageBox(GetHWND(), reply.errinfo, kCaption, platform::MsgIcon::Information,
                                     platform::MsgButtons::YesNo) == platform::MsgResult::Yes) {
            platform::OpenWithShell(FromAnsi(reply.url));
        }
    } else if (!reply.errinfo.empty()) {
        platform::ShowMessageBox(GetHWND(), reply.errinfo, kCaption, platform::MsgIcon::Information);
    }
    // The form comes back after every refusal, also when the offered page was opened: the agent
    // may come back to log in.
    SetFormEnabled(true);
}

// The stored login values are copied into a SavedLogin, net::CompleteLogin may change them, and
// they are copied back and saved. A sync runs only when the decision is not None and a sync seam
// is set: FirstUpload picks the first-upload kind, any other decision the normal one. A successful
// login closes with code 1, a cancel with code 2.
void CLoginWnd::Finish(const net::LoginReply&) {
    net::LoginForm form{NameText(), PasswordText(), m_saveInfo && m_saveInfo->IsChecked(),
                        m_autoLogin && m_autoLogin->IsChecked()};
    net::SavedLogin saved{m_app.m_password, m_app.m_savePassword, m_app.m_autoLogin, m_app.m_privateUpdateDate,
                          m_app.m_publicUpdateDate};
    m_decision = net::CompleteLogin(form, m_app.m_login, saved, m_app.m_session, m_app.m_repository);
    m_app.m_password = saved.storedPassword;
    m_app.m_savePassword = saved.savePassword;
    m_app.m_autoLogin = saved.autoLogin;
    m_app.m_privateUpdateDate = saved.lastPrivateSync;
    m_app.m_publicUpdateDate = saved.lastPublicSync;
    SaveSettings(m_app);

    if (m_decision != net::LoginDecision::None && ui::Seams().runSync) {
        const ui::SyncKind kind =
            m_decision == net::LoginDecision::FirstUpload ? ui::SyncKind::FirstUpload : ui::SyncKind::Normal;
        ui::Seams().runSync(GetHWND(), kind);
    }
    Close(1);
}

// A configured sign-up page wins and is opened in the shell. Otherwise the in-program sign-up
// runs. When it completes, its name and password fill the boxes and the login starts at once.
void CLoginWnd::OpenSignUp() {
    if (!m_app.m_registerPageUrl.empty()) {
        platform::OpenWithShell(m_app.m_registerPageUrl);
        return;
    }
    if (!ui::Seams().openSignUp) return;
    ui::WebPageRequest page{m_app.m_session.ServerBase() + net::kSignUpPath, L"用户注册", 0, 0};
    const ui::SignUpResult result = ui::Seams().openSignUp(GetHWND(), page);
    if (!result.completed) return;
    if (m_username) m_username->SetText(result.loginName);
    if (m_password) m_password->SetText(result.password);
    StartLogin();
}

// Opens the server's password-reset page in the shell; the window stays as it is.
void CLoginWnd::OpenPasswordReset() { platform::OpenWithShell(m_app.m_session.ServerBase() + net::kPasswordResetPath); }
