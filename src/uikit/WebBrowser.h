// Hosts a web page through the platform's web view.
#pragma once

#include "platform/WebView.h"
#include "uikit/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace uikit {

// Shows a web page through the platform's web view, created the first time it is needed in a
// window. "homepage" is the address loaded by Navigate() without one when "autonavi" is on.
class WebBrowser : public Control {
public:
    WebBrowser();
    ~WebBrowser() override;
    std::wstring ClassName() const override { return L"WebBrowser"; }

    // Loads the address. False when no browser engine is available (the address is still kept).
    bool Navigate(const std::wstring& url);
    // Loads "homepage" when "autonavi" is set; false otherwise.
    bool NavigateHomePage();
    // The address last asked for (the web view's own address once it has one).
    std::wstring Url() const;
    const std::wstring& HomePage() const { return m_homePage; }

    void SetExternal(platform::ScriptExternal* external);
    void SetListener(platform::WebViewListener* listener);
    void SetHostOptions(bool noBorder, bool noScrollBars);
    // Calls a page function with text arguments; status NoDocument when there is no page.
    platform::PageCallResult CallFunction(const std::wstring& name, const std::vector<std::wstring>& args);
    // The web view, created on demand; null outside a window or without a browser engine.
    platform::WebView* View();

    void SetPos(const Rect& rect) override;
    void SetVisible(bool visible) override;
    void Detach() override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    std::unique_ptr<platform::WebView> m_view;
    bool m_triedCreate = false;
    std::wstring m_url;
    std::wstring m_homePage;
    bool m_autoNavigate = false;
    bool m_noBorder = false;
    bool m_noScrollBars = false;
    platform::ScriptExternal* m_external = nullptr;
    platform::WebViewListener* m_listener = nullptr;
};

}  // namespace uikit
