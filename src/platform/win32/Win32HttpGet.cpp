// The login's asynchronous GET through a COM XMLHTTP object: its ready-state sink posts the outcome
// to the window on the thread that started the request, and a thread timer ends a request that
// never completes (a server that accepts and never answers leaves XMLHTTP waiting for ever).
#include "platform/win32/Win32HttpGet.h"

#include "platform/CodePage.h"
#include "platform/Message.h"
#include "platform/win32/Win32Overrides.h"

#include <windows.h>
#include <ole2.h>
#include <msxml2.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// mingw-w64's uuid library lacks this interface id.
const IID kIidXmlHttpRequest = {0xED8C108D, 0x4349, 0x11D2, {0x91, 0xA4, 0x00, 0xC0, 0x4F, 0x79, 0x69, 0xE8}};

// Tried in this order; the first class that yields a request object is used.
const std::vector<std::wstring>& SystemXmlHttpClasses() {
    static const std::vector<std::wstring> classes = {
        L"Msxml2.XMLHTTP.7.0", L"MSXML2.XMLHTTP.6.0", L"MSXML2.XMLHTTP.5.0", L"MSXML2.XMLHTTP.4.0",
        L"MSXML2.XMLHTTP.3.0", L"MSXML2.XMLHTTP.2.6", L"MSXML2.XMLHTTP",     L"Microsoft.XMLHTTP"};
    return classes;
}

std::optional<std::vector<std::wstring>>& ClassOverride() {
    static std::optional<std::vector<std::wstring>> classes;
    return classes;
}

IXMLHTTPRequest* CreateXmlHttpRequest() {
    for (const std::wstring& name : ClassOverride() ? *ClassOverride() : SystemXmlHttpClasses()) {
        CLSID clsid{};
        const HRESULT resolved =
            name[0] == L'{' ? CLSIDFromString(name.c_str(), &clsid) : CLSIDFromProgID(name.c_str(), &clsid);
        if (FAILED(resolved)) continue;
        IUnknown* object = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object))) ||
            !object) {
            continue;
        }
        OleRun(object);
        IXMLHTTPRequest* request = nullptr;
        object->QueryInterface(kIidXmlHttpRequest, reinterpret_cast<void**>(&request));
        object->Release();
        if (request) return request;
    }
    return nullptr;
}

// What the sink learned, shared with the request object the caller holds.
struct Outcome {
    NativeWnd notify = kNoWindow;
    int status = 0;
    std::string body;
    bool done = false;
    bool aborted = false;
};

std::string BodyOf(IXMLHTTPRequest* request) {
    VARIANT body;
    VariantInit(&body);
    std::string bytes;
    if (SUCCEEDED(request->get_responseBody(&body)) && body.vt == (VT_ARRAY | VT_UI1) && body.parray) {
        void* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(body.parray, &data))) {
            bytes.assign(static_cast<const char*>(data), body.parray->rgsabound[0].cElements);
            SafeArrayUnaccessData(body.parray);
        }
    }
    VariantClear(&body);
    return bytes;
}

// The request's onreadystatechange: any call is a change of ready state.
class ReadyStateSink final : public IDispatch {
public:
    ReadyStateSink(IXMLHTTPRequest* request, Outcome* outcome) : m_request(request), m_outcome(outcome) {
        m_request->AddRef();
    }

    // The request object outlives its caller's handle while a reply may still arrive.
    void Detach() { m_outcome = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        if (!m_outcome || m_outcome->done || m_outcome->aborted) return S_OK;
        long state = 0;
        if (FAILED(m_request->get_readyState(&state)) || state != 4) return S_OK;
        long status = 0;
        if (FAILED(m_request->get_status(&status))) status = 0;
        m_outcome->status = static_cast<int>(status);
        m_outcome->body = BodyOf(m_request);
        m_outcome->done = true;
        PostWindowMessage(m_outcome->notify, status == 200 ? kWmHttpGetReply : kWmHttpGetFailed, 0, 0);
        return S_OK;
    }

private:
    virtual ~ReadyStateSink() { m_request->Release(); }

    LONG m_references = 1;
    IXMLHTTPRequest* m_request;
    Outcome* m_outcome;
};

class XmlHttpGet;

// The requests waiting for their time-out, by thread timer id; the timers fire on the thread that
// started the requests, which is the only one touching this map.
std::map<UINT_PTR, XmlHttpGet*>& PendingTimeouts() {
    static std::map<UINT_PTR, XmlHttpGet*> pending;
    return pending;
}

void CALLBACK OnTimeout(HWND, UINT, UINT_PTR timer, DWORD);

class XmlHttpGet : public HttpGetRequest {
public:
    XmlHttpGet(IXMLHTTPRequest* request, NativeWnd notify) : m_request(request), m_sink(new ReadyStateSink(request, &m_outcome)) {
        m_outcome.notify = notify;
    }
    ~XmlHttpGet() override {
        Abort();
        m_sink->Release();
        m_request->Release();
    }

    // No outcome within `timeoutMs`: the request is aborted and reported as failed.
    void TimedOut() {
        StopTimer();
        if (m_outcome.done || m_outcome.aborted) return;
        Abort();
        m_outcome.done = true;
        PostWindowMessage(m_outcome.notify, kWmHttpGetFailed, 0, 0);
    }

    bool Start(const std::string& url, std::uint32_t timeoutMs) {
        // Started before the request, whose refusal may report at once; the timer then finds it done.
        m_timer = SetTimer(nullptr, 0, timeoutMs, OnTimeout);
        if (m_timer) PendingTimeouts()[m_timer] = this;
        BSTR method = SysAllocString(L"GET");
        BSTR address = SysAllocString(NarrowToWide(kCodePageAnsi, url).c_str());
        VARIANT async;
        VariantInit(&async);
        async.vt = VT_BOOL;
        async.boolVal = VARIANT_TRUE;
        VARIANT none;
        VariantInit(&none);
        none.vt = VT_ERROR;
        none.scode = DISP_E_PARAMNOTFOUND;
        HRESULT result = m_request->open(method, address, async, none, none);
        SysFreeString(method);
        SysFreeString(address);
        if (FAILED(result)) return false;
        m_request->put_onreadystatechange(m_sink);
        VARIANT body;
        VariantInit(&body);
        result = m_request->send(body);
        // A request refused at once (no connection) has already reported through the sink; one
        // that failed without a word reports here.
        if (FAILED(result) && !m_outcome.done) {
            m_outcome.done = true;
            PostWindowMessage(m_outcome.notify, kWmHttpGetFailed, 0, 0);
        }
        return true;
    }

    int Status() const override { return m_outcome.status; }
    std::string ResponseBody() const override { return m_outcome.body; }
    void Abort() override {
        StopTimer();
        if (m_outcome.aborted) return;
        m_outcome.aborted = true;
        m_sink->Detach();
        m_request->put_onreadystatechange(nullptr);
        if (!m_outcome.done) m_request->abort();
    }

private:
    void StopTimer() {
        if (!m_timer) return;
        KillTimer(nullptr, m_timer);
        PendingTimeouts().erase(m_timer);
        m_timer = 0;
    }

    IXMLHTTPRequest* m_request;
    ReadyStateSink* m_sink;
    Outcome m_outcome;
    UINT_PTR m_timer = 0;
};

void CALLBACK OnTimeout(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto found = PendingTimeouts().find(timer);
    if (found == PendingTimeouts().end()) {
        KillTimer(nullptr, timer);
        return;
    }
    found->second->TimedOut();
}

}  // namespace

namespace win32 {

void OverrideXmlHttpClasses(std::optional<std::vector<std::wstring>> classes) { ClassOverride() = std::move(classes); }

HttpGetStart StartHttpGetWithTimeout(const std::string& url, NativeWnd notify, std::uint32_t timeoutMs) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) return {HttpGetStatus::NotSent, nullptr};
    IXMLHTTPRequest* request = CreateXmlHttpRequest();
    if (!request) return {HttpGetStatus::NoComponent, nullptr};
    auto get = std::make_unique<XmlHttpGet>(request, notify);
    if (!get->Start(url, timeoutMs)) return {HttpGetStatus::NotSent, nullptr};
    return {HttpGetStatus::Sent, std::move(get)};
}

}  // namespace win32

HttpGetStart StartHttpGet(const std::string& url, NativeWnd notify) {
    return win32::StartHttpGetWithTimeout(url, notify, kHttpGetTimeoutSeconds * 1000u);
}

}  // namespace platform
