// The modal web page window.
#include "ui/CRegisterWebWnd.h"

#include "platform/Process.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "ui/BindControl.h"
#include "uikit/Edit.h"
#include "uikit/Event.h"
#include "uikit/Label.h"
#include "uikit/WebBrowser.h"

#include <algorithm>
#include <cwctype>

namespace {

using platform::ScriptValue;

// This tip is shown in the outside panel when the system's browser accepted the address.
const wchar_t* const kOpenedOutsideTip = L"本机没有可用的网页组件，页面已在浏览器中打开。";
// This tip is shown when the address could not be handed to the browser either. The address is
// still shown beneath it.
const wchar_t* const kNotOpenedTip = L"本机没有可用的网页组件，也未能打开浏览器，请在浏览器中访问下面的地址。";

// Only web addresses go to the shell: anything else it would run or open as a local file.
bool IsWebAddress(const std::wstring& url) {
    std::wstring scheme;
    for (wchar_t c : url.substr(0, 8)) scheme += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return scheme.compare(0, 7, L"http://") == 0 || scheme.compare(0, 8, L"https://") == 0;
}

}  // namespace

// Each entry names a script method, its argument types and a lambda. The lambda reads the
// arguments by position in that type list: args[0].text is the first Text entry.
CRegisterWebWnd::CRegisterWebWnd(CAppContext& app)
    : m_app(app),
      m_script({
          {L"StartLogin", -1, {ui::DispArgType::Text, ui::DispArgType::Text},
           [this](const std::vector<ScriptValue>& args) { StartLogin(args[0].text, args[1].text); }},
          {L"OnClose", -1, {ui::DispArgType::Integer},
           [this](const std::vector<ScriptValue>& args) { OnClose(static_cast<int>(args[0].integer)); }},
          {L"ResizeDialog", -1, {ui::DispArgType::Integer, ui::DispArgType::Integer},
           [this](const std::vector<ScriptValue>& args) {
               ResizeDialog(static_cast<int>(args[0].integer), static_cast<int>(args[1].integer));
           }},
      }) {}

// The browser control goes with the window's controls; the page cannot call in afterwards.
CRegisterWebWnd::~CRegisterWebWnd() = default;

template <class T>
T* CRegisterWebWnd::Bind(const wchar_t* name) {
    // This binds by skin name under this window's class name. The result is null when the skin has
    // no such control.
    return ui::BindControl<T>(*this, GetWindowClassName(), name);
}

void CRegisterWebWnd::SetCaption(const std::wstring& caption) {
    // The caption is kept, so a caption set before Create is applied again once InitWindow binds
    // the label.
    m_caption = caption;
    if (m_captionLabel) m_captionLabel->SetText(caption);
}

void CRegisterWebWnd::InitWindow() {
    m_browser = Bind<uikit::WebBrowser>(L"webbrowser");
    m_loading = Bind<uikit::Control>(L"loading");
    m_captionLabel = Bind<uikit::Label>(L"windowcaption");
    m_outside = Bind<uikit::Control>(L"outside");
    m_outsideTip = Bind<uikit::Label>(L"outsidetip");
    m_outsideUrl = Bind<uikit::Edit>(L"outsideurl");
    m_closeBtn = Bind<uikit::Control>(L"closebtn");
    if (m_captionLabel) m_captionLabel->SetText(m_caption);
    if (m_outside) m_outside->SetVisible(false);
    if (m_browser) {
        // The second option comes from m_scroll, so SetScroll only takes effect when it is called
        // before Create.
        m_browser->SetHostOptions(true, !m_scroll);
        // The external object and the listener are set before LoadPage. That way the page can call
        // in, and its completion notice arrives, from the first load.
        m_browser->SetExternal(&m_script);
        m_browser->SetListener(this);
    }
    LoadPage();
}

void CRegisterWebWnd::Notify(uikit::Notification& notification) {
    // The close button ends the window with 2. This differs from StartLogin's 1, so ShowSignUpPage
    // counts a closed page as no sign-up.
    if (notification.type == uikit::kNotifyClick && notification.sender && notification.sender == m_closeBtn) Close(2);
}

void CRegisterWebWnd::LoadPage() {
    ShowLoading(true);
    // The fallback is taken when there is no browser control or Navigate reports failure.
    if (m_browser && m_browser->Navigate(m_url)) return;
    OpenOutside();
}

void CRegisterWebWnd::ShowLoading(bool loading) {
    if (m_loading) m_loading->SetVisible(loading);
    if (m_browser) m_browser->SetVisible(!loading);
}

// The loading indicator stays up until the document completes, and then the browser takes its
// place.
void CRegisterWebWnd::OnDocumentComplete(const std::wstring&) { ShowLoading(false); }

void CRegisterWebWnd::OpenOutside() {
    m_openedOutside = true;
    // Only http and https addresses are handed to the shell. Any other address gets the "not
    // opened" tip.
    const bool opened = IsWebAddress(m_url) && platform::OpenWithShell(m_url);
    if (m_loading) m_loading->SetVisible(false);
    if (m_browser) m_browser->SetVisible(false);
    if (m_outsideTip) m_outsideTip->SetText(opened ? kOpenedOutsideTip : kNotOpenedTip);
    // The address goes into an edit box, so it can be copied into a browser by hand.
    if (m_outsideUrl) m_outsideUrl->SetText(m_url);
    if (m_outside) m_outside->SetVisible(true);
}

void CRegisterWebWnd::StartLogin(const std::wstring& userName, const std::wstring& password) {
    m_loginStarted = true;
    m_userName = userName;
    m_password = password;
    // Both values are kept before closing, because ShowSignUpPage reads them after ShowModal
    // returns 1.
    Close(1);
}

void CRegisterWebWnd::OnClose(int code) { Close(code); }

void CRegisterWebWnd::ResizeDialog(int width, int height) {
    // A page cannot lose the window off the screen or shrink it out of reach: it stays between the
    // smallest usable size and the work area.
    const platform::Rect work = platform::WorkArea();
    // The upper bound is applied first and the minimum last, so the minimum wins on a tiny work
    // area. A request for 5000 by 50 on a 1920 by 1040 work area gives 1920 by 120.
    width = std::max(kMinWidth, std::min(width, work.Width()));
    height = std::max(kMinHeight, std::min(height, work.Height()));
    platform::SetWindowPos(GetHWND(), platform::kNoWindow, 0, 0, width, height,
                           platform::kSwpNoMove | platform::kSwpNoZOrder | platform::kSwpNoActivate);
    // The window was resized in place, so centring runs again with the new size.
    CenterWindow();
}

namespace {

// Creates the window for `page` over `owner`, centred, and runs it; 0 when it cannot be created.
int RunPage(CRegisterWebWnd& wnd, platform::NativeWnd owner, const ui::WebPageRequest& page) {
    wnd.SetUrl(page.url);
    wnd.SetCaption(page.caption);
    platform::Rect rect;
    // Without both sizes, the rectangle stays at its default and the skin's size is used.
    if (page.width > 0 && page.height > 0) rect = {0, 0, page.width, page.height};
    // A window that cannot be created returns 0, which ShowSignUpPage treats as not completed.
    if (wnd.Create(owner, L"", CRegisterWebWnd::kWindowStyle, 0, rect) == platform::kNoWindow) return 0;
    wnd.CenterWindow();
    return wnd.ShowModal();
}

}  // namespace

int ShowWebPage(CAppContext& app, platform::NativeWnd owner, const ui::WebPageRequest& page) {
    CRegisterWebWnd wnd(app);
    return RunPage(wnd, owner, page);
}

ui::SignUpResult ShowSignUpPage(CAppContext& app, platform::NativeWnd owner, const ui::WebPageRequest& page) {
    CRegisterWebWnd wnd(app);
    ui::SignUpResult result;
    // A page that starts a login without a name has signed nobody up: the saved login stays.
    result.completed = RunPage(wnd, owner, page) == 1 && wnd.LoginStarted() && !wnd.UserName().empty();
    if (!result.completed) return result;
    result.loginName = wnd.UserName();
    result.password = wnd.Password();
    return result;
}
