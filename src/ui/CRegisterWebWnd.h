// The modal web page window: a server page (sign-up, import, welcome, the bar's page) under a
// caption, with the script methods the page calls as its external object.
#pragma once

#include "platform/Types.h"
#include "platform/WebView.h"
#include "ui/IDispDynImpl.h"
#include "ui/WindowSeams.h"
#include "uikit/SkinWindow.h"

#include <cstdint>
#include <string>

class CAppContext;

namespace uikit {
class Control;
class Edit;
class Label;
class WebBrowser;
}  // namespace uikit

// Window class "CRegisterWebWnd", skin "WebBrowserWnd.xml". The opener sets the address and the
// caption (and may forbid scroll bars) before Create; the page loads as the window is created,
// behind the loading indicator until the page is there.
//
// Script methods (names in any letter case; dispatch ids 1, 2, 3):
//   StartLogin(user name, password)  keeps both and closes the window with 1
//   OnClose(code)                    closes the window with that code
//   ResizeDialog(width, height)      resizes the window without moving or activating it, then centres it
//
// Where the system has no browser engine the address goes to the system's browser instead, and the
// window says so and shows the address; closing it is all that is left to do.
class CRegisterWebWnd : public uikit::SkinWindow, private platform::WebViewListener {
public:
    // popup, visible, clip siblings and children, caption, system menu
    static constexpr std::uint32_t kWindowStyle = 0x96C80000u;
    // The smallest window a page can ask for: the caption and the close button stay usable.
    static constexpr int kMinWidth = 240;
    static constexpr int kMinHeight = 120;

    explicit CRegisterWebWnd(CAppContext& app);
    ~CRegisterWebWnd() override;

    void SetUrl(const std::wstring& url) { m_url = url; }
    const std::wstring& Url() const { return m_url; }
    void SetCaption(const std::wstring& caption);
    // True by default: the page may show scroll bars.
    void SetScroll(bool scroll) { m_scroll = scroll; }

    // What the page handed over through StartLogin (empty until then).
    bool LoginStarted() const { return m_loginStarted; }
    const std::wstring& UserName() const { return m_userName; }
    const std::wstring& Password() const { return m_password; }
    // True when the page went to the system's browser because no browser engine could show it here.
    bool OpenedOutside() const { return m_openedOutside; }
    // The window's script object, the page's external object.
    ui::IDispDynImpl& ScriptObject() { return m_script; }

    // The script methods.
    void StartLogin(const std::wstring& userName, const std::wstring& password);
    void OnClose(int code);
    void ResizeDialog(int width, int height);

protected:
    std::wstring GetWindowClassName() const override { return L"CRegisterWebWnd"; }
    std::wstring GetSkinFile() const override { return L"WebBrowserWnd.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;

private:
    template <class T>
    T* Bind(const wchar_t* name);
    void OnDocumentComplete(const std::wstring& url) override;
    void LoadPage();
    void ShowLoading(bool loading);
    void OpenOutside();

    CAppContext& m_app;
    std::wstring m_url;
    std::wstring m_caption;
    bool m_scroll = true;
    bool m_loginStarted = false;
    std::wstring m_userName;
    std::wstring m_password;
    bool m_openedOutside = false;
    ui::IDispDynImpl m_script;

    uikit::WebBrowser* m_browser = nullptr;
    uikit::Control* m_loading = nullptr;
    uikit::Label* m_captionLabel = nullptr;
    uikit::Control* m_outside = nullptr;
    uikit::Label* m_outsideTip = nullptr;
    uikit::Edit* m_outsideUrl = nullptr;
    uikit::Control* m_closeBtn = nullptr;
};

// The page in a web page window, modal over `owner`: the page's size when it gives one (the skin's
// otherwise), centred. Returns the window's result.
int ShowWebPage(CAppContext& app, platform::NativeWnd owner, const ui::WebPageRequest& page);
// The sign-up page: a sign-up is complete when the page started a login with a login name.
ui::SignUpResult ShowSignUpPage(CAppContext& app, platform::NativeWnd owner, const ui::WebPageRequest& page);
