// The login window: name, password, the two remembered-login check boxes, sign-up and password
// reset, and the login request with what a successful login decides.
#pragma once

#include "net/LoginProtocol.h"
#include "platform/HttpGet.h"
#include "uikit/SkinWindow.h"

#include <memory>
#include <string>

class CAppContext;

namespace uikit {
class Button;
class CheckBox;
class Control;
class Edit;
}  // namespace uikit

class CLoginWnd : public uikit::SkinWindow {
public:
    explicit CLoginWnd(CAppContext& app);
    ~CLoginWnd() override;

    // Whoever opens the window allows a remembered automatic login to start by itself.
    void SetAutoLoginAllowed(bool allowed) { m_autoLoginAllowed = allowed; }
    // The window shown by start-up, before the main window exists.
    void SetStartupLogin(bool startup) { m_startupLogin = startup; }
    bool IsStartupLogin() const { return m_startupLogin; }
    // What followed the last successful login (None until one succeeded).
    net::LoginDecision Decision() const { return m_decision; }
    // True while a login request is out.
    bool IsWaiting() const { return m_request != nullptr; }

    // Checks the input and sends the request, as the login button does.
    void StartLogin();

protected:
    std::wstring GetWindowClassName() const override { return L"LoginWnd"; }
    std::wstring GetSkinFile() const override { return L"loginWnd.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    bool ResponseDefaultKeyEvent(int key) override;

private:
    template <class T>
    T* Bind(const wchar_t* name);
    std::wstring NameText() const;
    std::wstring PasswordText() const;
    void SetFormEnabled(bool enabled);
    void ShowLoading(bool show);
    void CancelOrClose();
    void OnReply();
    void OnFailed();
    void Finish(const net::LoginReply& reply);
    void OpenSignUp();
    void OpenPasswordReset();
    void Error(const std::wstring& text, uikit::Control* focus);

    CAppContext& m_app;
    uikit::Edit* m_username = nullptr;
    uikit::Edit* m_password = nullptr;
    uikit::Button* m_loginBtn = nullptr;
    uikit::Button* m_cancelBtn = nullptr;
    uikit::Button* m_registerBtn = nullptr;
    uikit::Button* m_forgetBtn = nullptr;
    uikit::CheckBox* m_saveInfo = nullptr;
    uikit::CheckBox* m_autoLogin = nullptr;
    uikit::Control* m_loading = nullptr;

    std::unique_ptr<platform::HttpGetRequest> m_request;
    bool m_autoLoginAllowed = false;
    bool m_startupLogin = false;
    net::LoginDecision m_decision = net::LoginDecision::None;
};

// Shows a login window modally over `owner`; true when the agent is logged in afterwards.
bool ShowLoginWindow(CAppContext& app, platform::NativeWnd owner, bool autoLoginAllowed);
