// Hosts a web page through the platform's web view.
#include "uikit/WebBrowser.h"

#include "uikit/ControlHost.h"

namespace uikit {

WebBrowser::WebBrowser() = default;
WebBrowser::~WebBrowser() = default;

platform::WebView* WebBrowser::View() {
    // Creation is tried at most once per attachment to a window: after a failure m_triedCreate
    // stops retries until Detach clears it.
    if (m_view || m_triedCreate || !Host() || Host()->NativeWindow() == platform::kNoWindow) return m_view.get();
    m_triedCreate = true;
    m_view = platform::CreateWebView(Host()->NativeWindow());
    if (!m_view) return nullptr;
    // Options, script object, listener, bounds and visibility set before the view existed are
    // applied to it now.
    m_view->SetHostOptions(m_noBorder, m_noScrollBars);
    m_view->SetExternal(m_external);
    m_view->SetListener(m_listener);
    m_view->SetBounds(GetRect());
    m_view->Show(IsShown());
    return m_view.get();
}

bool WebBrowser::Navigate(const std::wstring& url) {
    // The address is kept even without a view, so Url() still reports it.
    m_url = url;
    platform::WebView* view = View();
    return view && view->Navigate(url);
}

bool WebBrowser::NavigateHomePage() {
    if (!m_autoNavigate || m_homePage.empty()) return false;
    return Navigate(m_homePage);
}

std::wstring WebBrowser::Url() const {
    // The view's own address is preferred once it is not empty.
    if (m_view && !m_view->Url().empty()) return m_view->Url();
    return m_url;
}

void WebBrowser::SetExternal(platform::ScriptExternal* external) {
    m_external = external;
    // The value is stored so that a view made later gets it too.
    if (m_view) m_view->SetExternal(external);
}

void WebBrowser::SetListener(platform::WebViewListener* listener) {
    m_listener = listener;
    if (m_view) m_view->SetListener(listener);
}

void WebBrowser::SetHostOptions(bool noBorder, bool noScrollBars) {
    m_noBorder = noBorder;
    m_noScrollBars = noScrollBars;
    if (m_view) m_view->SetHostOptions(noBorder, noScrollBars);
}

platform::PageCallResult WebBrowser::CallFunction(const std::wstring& name, const std::vector<std::wstring>& args) {
    // No view is created here; without one the call reports NoDocument.
    if (!m_view) {
        platform::PageCallResult none;
        none.status = platform::PageCallStatus::NoDocument;
        return none;
    }
    return m_view->CallFunction(name, args);
}

void WebBrowser::SetPos(const Rect& rect) {
    Control::SetPos(rect);
    if (m_view) m_view->SetBounds(rect);
}

void WebBrowser::SetVisible(bool visible) {
    Control::SetVisible(visible);
    if (m_view) m_view->Show(IsShown());
}

void WebBrowser::Detach() {
    // The view is destroyed with the window, and clearing m_triedCreate lets the next View() in a
    // new window try again.
    m_view.reset();
    m_triedCreate = false;
    Control::Detach();
}

void WebBrowser::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Both attributes also go on to Control::SetAttribute.
    if (name == L"homepage") m_homePage = value;
    else if (name == L"autonavi") m_autoNavigate = ParseBool(value);
    Control::SetAttribute(name, value);
}

}  // namespace uikit
