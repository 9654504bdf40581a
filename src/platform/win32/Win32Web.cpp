// The embedded web view (the system's browser control, activated in place inside a child window of
// the host) and the document address of another program's browser window, over COM.
#include "platform/WebView.h"

#include "platform/win32/Win32ScriptExternal.h"

#include <windows.h>
#include <ole2.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>

namespace platform {
namespace {

// {332C4425-26CB-11D0-B483-00C04FD90119}
const IID kIidHtmlDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
// The ids are spelled out: mingw-w64's uuid library lacks some of them.
const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const CLSID kClsidHtmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
const IID kDiidWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
const IID kIidWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const IID kIidDocHostUiHandler = {0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
const IID kIidHtmlDocument = {0x626FC520, 0xA41E, 0x11CF, {0xA7, 0x31, 0x00, 0xA0, 0xC9, 0x08, 0x26, 0x37}};

const wchar_t kContainerClass[] = L"QvWebViewContainer";

using ObjectFromLresultFunction = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);

// COM for this thread, in the single-threaded apartment the UI thread uses; left initialised, as
// the program's own start-up leaves it.
bool EnsureCom() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
}

class BrowserView;

// The browser control's site in its container: client site, in-place site and frame, the document
// host's UI handler (host options, the external object) and the sink of the control's events. It
// outlives the view while the control still holds it, and forgets the view when the view goes.
class BrowserSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDocHostUIHandler,
                          public IDispatch {
public:
    BrowserSite(BrowserView* view, HWND container) : m_view(view), m_container(container) {
        m_external = win32::ExternalDispatch::Create();
    }

    void Detach() {
        m_view = nullptr;
        m_external->SetTarget(nullptr);
    }
    void SetExternal(ScriptExternal* external) { m_external->SetTarget(external); }
    void SetHostOptions(bool noBorder, bool noScrollBars) {
        m_hostFlags = (noBorder ? DOCHOSTUIFLAG_NO3DBORDER : 0) | (noScrollBars ? DOCHOSTUIFLAG_SCROLL_NO : 0);
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
            *object = static_cast<IOleClientSite*>(this);
        } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
            *object = static_cast<IOleInPlaceSite*>(this);
        } else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
            *object = static_cast<IOleInPlaceFrame*>(this);
        } else if (IsEqualIID(iid, kIidDocHostUiHandler)) {
            *object = static_cast<IDocHostUIHandler*>(this);
        } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kDiidWebBrowserEvents2)) {
            *object = static_cast<IDispatch*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
        if (container) *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (for both the in-place site and the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* wnd) override {
        if (!wnd) return E_POINTER;
        *wnd = m_container;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override {
        if (!frame || !document || !position || !clip || !frameInfo) return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        *document = nullptr;
        GetClientRect(m_container, position);
        *clip = *position;
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = GetAncestor(m_container, GA_ROOT);
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override;

    // IOleInPlaceUIWindow and IOleInPlaceFrame: the host has no tool space, menus or status bar.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDocHostUIHandler: the page's own context menu and keys; the host's border and scroll options.
    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
        if (!info) return E_POINTER;
        info->dwFlags = m_hostFlags;
        info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                     IOleInPlaceUIWindow*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
        if (key) *key = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** target) override {
        if (target) *target = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override {
        if (!external) return E_POINTER;
        *external = m_external;
        m_external->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
        if (out) *out = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** out) override {
        if (out) *out = nullptr;
        return S_FALSE;
    }

    // IDispatch: the control's events; only the end of a document's load matters here.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override;

private:
    ~BrowserSite() { m_external->Release(); }

    LONG m_references = 1;
    BrowserView* m_view;
    HWND m_container;
    win32::ExternalDispatch* m_external;
    DWORD m_hostFlags = 0;
};

// The text of an event argument, which the control may pass by reference.
std::wstring TextOf(const VARIANT& variant) {
    ScriptValue value;
    if (!win32::ScriptValueFromVariant(variant, value) || value.type != ScriptValue::Type::Text) return std::wstring();
    return value.text;
}

LRESULT CALLBACK ContainerProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(wnd, message, wParam, lParam);
}

// The child window the control is activated in; it keeps the control's place and visibility.
HWND CreateContainer(HWND host) {
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ContainerProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = kContainerClass;
        return RegisterClassExW(&windowClass);
    }();
    if (!registered) return nullptr;
    RECT client{};
    GetClientRect(host, &client);
    return CreateWindowExW(0, kContainerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                           client.right, client.bottom, host, nullptr, GetModuleHandleW(nullptr), nullptr);
}

class BrowserView final : public WebView {
public:
    explicit BrowserView(HWND container) : m_container(container), m_site(new BrowserSite(this, container)) {}

    ~BrowserView() override {
        if (m_events) {
            m_events->Unadvise(m_cookie);
            m_events->Release();
        }
        if (m_browser) m_browser->Release();
        if (m_object) {
            m_object->Close(OLECLOSE_NOSAVE);
            m_object->SetClientSite(nullptr);
            m_object->Release();
        }
        m_site->Detach();
        m_site->Release();
        DestroyWindow(m_container);
    }

    // Creates and activates the control; false when the system cannot host it.
    bool Open() {
        if (FAILED(CoCreateInstance(kClsidWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&m_object))) ||
            !m_object) {
            m_object = nullptr;
            return false;
        }
        if (FAILED(m_object->SetClientSite(static_cast<IOleClientSite*>(m_site)))) return false;
        RECT client{};
        GetClientRect(m_container, &client);
        if (FAILED(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(m_site), 0,
                                    m_container, &client))) {
            return false;
        }
        if (FAILED(m_object->QueryInterface(kIidWebBrowser2, reinterpret_cast<void**>(&m_browser))) || !m_browser) {
            m_browser = nullptr;
            return false;
        }
        // Without the events the view would never learn that a page has loaded.
        IConnectionPointContainer* points = nullptr;
        if (FAILED(m_browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) ||
            !points) {
            return false;
        }
        const HRESULT found = points->FindConnectionPoint(kDiidWebBrowserEvents2, &m_events);
        points->Release();
        if (FAILED(found) || !m_events) {
            m_events = nullptr;
            return false;
        }
        if (FAILED(m_events->Advise(static_cast<IDispatch*>(m_site), &m_cookie))) {
            m_events->Release();
            m_events = nullptr;
            return false;
        }
        // A page's script error must not stop the agent with a dialog box of the browser.
        m_browser->put_Silent(VARIANT_TRUE);
        return true;
    }

    bool Navigate(const std::wstring& url) override {
        BSTR address = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
        VARIANT none;
        VariantInit(&none);
        const HRESULT result = m_browser->Navigate(address, &none, &none, &none, &none);
        SysFreeString(address);
        if (FAILED(result)) return false;
        m_url = url;
        return true;
    }

    std::wstring Url() const override { return m_url; }
    void SetExternal(ScriptExternal* external) override { m_site->SetExternal(external); }
    void SetListener(WebViewListener* listener) override { m_listener = listener; }
    // The control asks for them when it makes a document, so they hold from the next page on.
    void SetHostOptions(bool noBorder, bool noScrollBars) override { m_site->SetHostOptions(noBorder, noScrollBars); }

    void SetBounds(const Rect& rect) override {
        MoveWindow(m_container, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        FitControl();
    }

    void Show(bool visible) override { ShowWindow(m_container, visible ? SW_SHOW : SW_HIDE); }

    PageCallResult CallFunction(const std::wstring& name, const std::vector<std::wstring>& args) override {
        PageCallResult outcome;
        IDispatch* document = nullptr;
        if (FAILED(m_browser->get_Document(&document)) || !document) {
            outcome.status = PageCallStatus::NoDocument;
            return outcome;
        }
        IHTMLDocument* html = nullptr;
        IDispatch* script = nullptr;
        if (SUCCEEDED(document->QueryInterface(kIidHtmlDocument, reinterpret_cast<void**>(&html))) && html) {
            html->get_Script(&script);
            html->Release();
        }
        document->Release();
        if (!script) {
            outcome.status = PageCallStatus::NoScript;
            return outcome;
        }
        outcome.status = Invoke(script, name, args, outcome.value);
        script->Release();
        return outcome;
    }

    // The control's document has completed; only the top-level one is the page's load.
    void OnDocumentComplete(IDispatch* frame, const std::wstring& url) {
        if (!IsTopLevel(frame)) return;
        if (!url.empty()) m_url = url;
        if (m_listener) m_listener->OnDocumentComplete(m_url);
    }

    // The control asks to change its place inside the container.
    void FitControl() {
        IOleInPlaceObject* inPlace = nullptr;
        if (!m_object || FAILED(m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace))) ||
            !inPlace) {
            return;
        }
        RECT client{};
        GetClientRect(m_container, &client);
        inPlace->SetObjectRects(&client, &client);
        inPlace->Release();
    }

private:
    static PageCallStatus Invoke(IDispatch* script, const std::wstring& name, const std::vector<std::wstring>& args,
                                 ScriptValue& value) {
        std::wstring member = name;
        LPOLESTR names[] = {&member[0]};
        DISPID id = DISPID_UNKNOWN;
        if (FAILED(script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return PageCallStatus::NoFunction;
        // The callee reads the arguments last first.
        std::vector<VARIANT> variants(args.size());
        for (std::size_t i = 0; i < args.size(); ++i) {
            VARIANT& slot = variants[args.size() - 1 - i];
            VariantInit(&slot);
            win32::VariantFromScriptValue(ScriptValue::Text(args[i]), slot);
        }
        DISPPARAMS params{};
        params.rgvarg = variants.empty() ? nullptr : variants.data();
        params.cArgs = static_cast<UINT>(variants.size());
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        const HRESULT invoked =
            script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception, nullptr);
        for (VARIANT& slot : variants) VariantClear(&slot);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        PageCallStatus status = PageCallStatus::Failed;
        if (SUCCEEDED(invoked)) {
            if (!win32::ScriptValueFromVariant(result, value)) value = ScriptValue();
            status = PageCallStatus::Ok;
        }
        VariantClear(&result);
        return status;
    }

    bool IsTopLevel(IDispatch* frame) const {
        if (!frame) return false;
        IUnknown* frameIdentity = nullptr;
        IUnknown* browserIdentity = nullptr;
        frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&frameIdentity));
        m_browser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&browserIdentity));
        const bool same = frameIdentity && frameIdentity == browserIdentity;
        if (frameIdentity) frameIdentity->Release();
        if (browserIdentity) browserIdentity->Release();
        return same;
    }

    HWND m_container;
    BrowserSite* m_site;
    IOleObject* m_object = nullptr;
    IWebBrowser2* m_browser = nullptr;
    IConnectionPoint* m_events = nullptr;
    DWORD m_cookie = 0;
    WebViewListener* m_listener = nullptr;
    std::wstring m_url;
};

HRESULT BrowserSite::OnPosRectChange(LPCRECT) {
    if (m_view) m_view->FitControl();
    return S_OK;
}

HRESULT BrowserSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // DocumentComplete(frame, url): the arguments arrive last first.
    if (id != DISPID_DOCUMENTCOMPLETE || !m_view || !params || params->cArgs < 2) return S_OK;
    const VARIANT& frame = params->rgvarg[1];
    IDispatch* frameDispatch = V_VT(&frame) == VT_DISPATCH ? V_DISPATCH(&frame) : nullptr;
    m_view->OnDocumentComplete(frameDispatch, TextOf(params->rgvarg[0]));
    return S_OK;
}

// Whether the system has an HTML engine: the browser control can exist without one, and then shows
// nothing.
bool HasHtmlEngine() {
    IUnknown* document = nullptr;
    if (FAILED(CoCreateInstance(kClsidHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&document))) ||
        !document) {
        return false;
    }
    document->Release();
    return true;
}

}  // namespace

std::unique_ptr<WebView> CreateWebView(NativeWnd host) {
    HWND hostWnd = reinterpret_cast<HWND>(host);
    if (!hostWnd || !IsWindow(hostWnd)) return nullptr;
    // In-place activation needs OLE, not only COM, on this thread; it stays initialised.
    const HRESULT ole = OleInitialize(nullptr);
    if (FAILED(ole)) return nullptr;
    if (!HasHtmlEngine()) return nullptr;
    HWND container = CreateContainer(hostWnd);
    if (!container) return nullptr;
    auto view = std::make_unique<BrowserView>(container);
    if (!view->Open()) return nullptr;
    return view;
}

std::wstring DocumentAddressOfWindow(NativeWnd browserWindow) {
    HWND wnd = reinterpret_cast<HWND>(browserWindow);
    if (!wnd || !IsWindow(wnd)) return std::wstring();
    const UINT message = RegisterWindowMessageW(L"WM_HTML_GETOBJECT");
    if (!message) return std::wstring();
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(wnd, message, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) || !answer) return std::wstring();
    // OLEACC is loaded only when a browser window actually answered.
    HMODULE oleacc = LoadLibraryW(L"OLEACC.DLL");
    if (!oleacc) return std::wstring();
    std::wstring url;
    auto objectFromLresult =
        reinterpret_cast<ObjectFromLresultFunction>(reinterpret_cast<void*>(GetProcAddress(oleacc, "ObjectFromLresult")));
    IHTMLDocument2* document = nullptr;
    if (objectFromLresult && EnsureCom() &&
        SUCCEEDED(objectFromLresult(static_cast<LRESULT>(answer), kIidHtmlDocument2, 0, reinterpret_cast<void**>(&document))) &&
        document) {
        BSTR address = nullptr;
        if (SUCCEEDED(document->get_URL(&address)) && address) {
            url.assign(address, SysStringLen(address));
            SysFreeString(address);
        }
        document->Release();
    }
    FreeLibrary(oleacc);
    return url;
}

}  // namespace platform
