// Headless web views: pages "load" in queue order, page functions come from the test's script,
// and the test plays the page calling the window's script methods.
#include "platform/WebView.h"

#include "platform/headless/DesktopState.h"

#include <algorithm>

namespace platform {
namespace {

using headless::Desktop;
using headless::WebViewRecord;

// The view owns a shared WebViewRecord that is also listed in `Desktop().webViews`, where tests
// inspect it. Queued load tasks hold only a weak_ptr, so destroying the view drops any load still
// pending.
class HeadlessWebView : public WebView {
public:
    explicit HeadlessWebView(NativeWnd host) : m_record(std::make_shared<WebViewRecord>()) {
        auto& state = Desktop();
        // Ids come from a counter that only increases, so a later view never reuses an earlier id.
        m_record->state.id = state.nextWebViewId++;
        m_record->state.host = host;
        state.webViews.push_back(m_record);
    }

    ~HeadlessWebView() override {
        auto& views = Desktop().webViews;
        // Removes by pointer identity. The record itself lives on while any other shared_ptr still
        // holds it.
        views.erase(std::remove(views.begin(), views.end(), m_record), views.end());
    }

    // Always succeeds and marks the view not loaded at once. The load completes only when the
    // queued task runs.
    bool Navigate(const std::wstring& url) override {
        m_record->state.url = url;
        m_record->state.loaded = false;
        std::weak_ptr<WebViewRecord> weak = m_record;
        headless::QueueTask([weak, url] {
            // After Navigate("a") then Navigate("b"), the first task sees url "b", not "a", and
            // does nothing. Only the second completes and notifies the listener.
            auto record = weak.lock();
            // A later navigation replaces this one before it completes.
            if (!record || record->state.url != url) return;
            record->state.loaded = true;
            if (record->listener) record->listener->OnDocumentComplete(url);
        });
        return true;
    }

    std::wstring Url() const override { return m_record->state.url; }
    void SetExternal(ScriptExternal* external) override {
        m_record->external = external;
        // `hasExternal` mirrors the pointer in the state record that tests read.
        m_record->state.hasExternal = external != nullptr;
    }
    void SetListener(WebViewListener* listener) override { m_record->listener = listener; }
    void SetHostOptions(bool noBorder, bool noScrollBars) override {
        m_record->state.noBorder = noBorder;
        m_record->state.noScrollBars = noScrollBars;
    }
    void SetBounds(const Rect& rect) override { m_record->state.bounds = rect; }
    void Show(bool visible) override { m_record->state.visible = visible; }

    // Every call is logged with its status, including NoDocument before the first load completes
    // and NoFunction when no script defines the name.
    PageCallResult CallFunction(const std::wstring& name, const std::vector<std::wstring>& args) override {
        auto& state = Desktop();
        PageCallResult result;
        if (!m_record->state.loaded) {
            result.status = PageCallStatus::NoDocument;
        } else {
            const headless::PageFunction* function = FindFunction(name);
            if (function) {
                result = (*function)(args);
            } else {
                result.status = PageCallStatus::NoFunction;
            }
        }
        state.pageCalls.push_back({m_record->state.id, m_record->state.url, name, args, result.status});
        return result;
    }

private:
    const headless::PageFunction* FindFunction(const std::wstring& name) const {
        const headless::PageFunction* best = nullptr;
        std::size_t bestLength = 0;
        const std::wstring& url = m_record->state.url;
        for (const auto& page : Desktop().pageFunctions) {
            const std::wstring& prefix = page.first;
            if (url.compare(0, prefix.size(), prefix) != 0 || (best && prefix.size() < bestLength)) continue;
            auto function = page.second.find(name);
            if (function == page.second.end()) continue;
            best = &function->second;
            bestLength = prefix.size();
        }
        return best;
    }

    std::shared_ptr<WebViewRecord> m_record;
};

}  // namespace

std::unique_ptr<WebView> CreateWebView(NativeWnd host) {
    // Returns null when the test marks the web engine unavailable, as a failed creation would.
    if (!Desktop().webEngineAvailable) return nullptr;
    return std::make_unique<HeadlessWebView>(host);
}

// Reports an empty string for a window with no scripted address.
std::wstring DocumentAddressOfWindow(NativeWnd browserWindow) {
    auto& addresses = Desktop().documentAddresses;
    auto it = addresses.find(browserWindow);
    return it == addresses.end() ? std::wstring() : it->second;
}

}  // namespace platform
