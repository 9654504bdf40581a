// The login's GET through XMLHTTP against a real loopback server, the document address of windows
// that are no browser, the web view where the system has no HTML engine, and the page's external
// object as a script engine calls it.
// The sockets header must come before the first system header the backend's own headers pull in.
#include <winsock2.h>

#include "platform/HttpGet.h"
#include "platform/Message.h"
#include "platform/WebView.h"
#include "platform/win32/Win32HttpGet.h"
#include "platform/win32/Win32Overrides.h"
#include "platform/win32/Win32ScriptExternal.h"
#include "../TestDesktop.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;
using platformtest::Seen;

// A listening socket on a free loopback port.
SOCKET ListenOnLoopback(int& port) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listen(listener, 4);
    return listener;
}

// A loopback HTTP server answering each connection with one fixed reply.
class LoopbackServer {
public:
    LoopbackServer(int status, std::string body) : m_status(status), m_body(std::move(body)) {
        m_listener = ListenOnLoopback(m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        closesocket(m_listener);
        m_thread.join();
        WSACleanup();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::string LastRequest() const { return m_lastRequest; }

private:
    void Serve() {
        for (;;) {
            SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            m_lastRequest = request.substr(0, request.find("\r\n"));
            const std::string reply = "HTTP/1.1 " + std::to_string(m_status) + " Status\r\nContent-Type: text/xml\r\n" +
                                      "Content-Length: " + std::to_string(m_body.size()) +
                                      "\r\nConnection: close\r\n\r\n" + m_body;
            send(client, reply.data(), static_cast<int>(reply.size()), 0);
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    int m_status;
    std::string m_body;
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
    std::thread m_thread;
    std::string m_lastRequest;
};

// A loopback port whose connections the system completes and nobody ever answers: the listener
// never reads, so a request sent there waits for a reply that does not come.
class SilentServer {
public:
    SilentServer() {
        m_listener = ListenOnLoopback(m_port);
    }
    ~SilentServer() {
        closesocket(m_listener);
        WSACleanup();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    SOCKET m_listener = INVALID_SOCKET;
    int m_port = 0;
};

using WebWin32Test = DesktopTest;

// Handles messages until the window has heard one of the two outcomes (or a long while passed).
std::vector<Seen> Outcomes(OwnWindow& window) {
    for (int i = 0; i < 3000 && window.Only({kWmHttpGetReply, kWmHttpGetFailed}).empty(); ++i) Desktop::AdvanceClock(10);
    return window.Only({kWmHttpGetReply, kWmHttpGetFailed});
}

TEST_F(WebWin32Test, HttpGetOutcomeArrivesAsAMessage) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    struct Case {
        const char* name;
        int status;
        MessageId expected;
    };
    const std::vector<Case> cases = {
        {"status 200: reply", 200, kWmHttpGetReply},
        {"status 404: failure", 404, kWmHttpGetFailed},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        LoopbackServer server(test.status, "<login result=\"1\">张</login>");
        login.seen.clear();
        auto request = StartHttpGet(server.Url("/login?u=1&p=%D5%C5"), login.wnd).request;
        ASSERT_NE(request, nullptr) << "no XMLHTTP class could be created";
        EXPECT_EQ(Outcomes(login), (std::vector<Seen>{{test.expected, 0, 0}}));
        EXPECT_EQ(request->Status(), test.status);
        EXPECT_EQ(server.LastRequest(), "GET /login?u=1&p=%D5%C5 HTTP/1.1");
        if (test.status == 200) {
            EXPECT_EQ(request->ResponseBody(), "<login result=\"1\">\xE5\xBC\xA0</login>");
        }
    }
}

// A server that never answers: the time-out ends the request as a failure, once; a request aborted
// before its time-out stays silent.
TEST_F(WebWin32Test, HttpGetWithoutAnswerFailsAtItsTimeout) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    SilentServer server;
    auto aborted = win32::StartHttpGetWithTimeout(server.Url("/login?u=2"), login.wnd, 200).request;
    ASSERT_NE(aborted, nullptr);
    aborted->Abort();
    auto waiting = win32::StartHttpGetWithTimeout(server.Url("/login?u=1"), login.wnd, 200).request;
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(Outcomes(login), (std::vector<Seen>{{kWmHttpGetFailed, 0, 0}}));
    Desktop::AdvanceClock(500);
    EXPECT_EQ(login.Only({kWmHttpGetReply, kWmHttpGetFailed}), (std::vector<Seen>{{kWmHttpGetFailed, 0, 0}}));
    EXPECT_EQ(waiting->Status(), 0);
}

// (A request that cannot connect is not tried here: Wine's XMLHTTP never completes one.)
TEST_F(WebWin32Test, AbortedHttpGetNeverReports) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    LoopbackServer server(200, "late");
    auto aborted = StartHttpGet(server.Url("/login"), login.wnd).request;
    ASSERT_NE(aborted, nullptr);
    aborted->Abort();
    Desktop::AdvanceClock(500);
    EXPECT_TRUE(login.Only({kWmHttpGetReply, kWmHttpGetFailed}).empty());
}

// No class of the list can be created (none registered, or unknown names): the caller learns that
// no component is installed, and nothing is sent.
TEST_F(WebWin32Test, HttpGetWithoutXmlHttpClassSaysSo) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    LoopbackServer server(200, "ok");
    const std::vector<std::vector<std::wstring>> lists = {{}, {L"Nothing.Here.1", L"{00000000-0000-0000-0000-00000000BEEF}"}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.size());
        win32::OverrideXmlHttpClasses(list);
        HttpGetStart start = StartHttpGet(server.Url("/login"), login.wnd);
        win32::OverrideXmlHttpClasses(std::nullopt);
        EXPECT_EQ(start.status, HttpGetStatus::NoComponent);
        EXPECT_EQ(start.request, nullptr);
    }
    Desktop::AdvanceClock(100);
    EXPECT_TRUE(login.Only({kWmHttpGetReply, kWmHttpGetFailed}).empty());
    EXPECT_EQ(server.LastRequest(), "");
    EXPECT_EQ(StartHttpGet(server.Url("/login"), login.wnd).status, HttpGetStatus::Sent);
}

TEST_F(WebWin32Test, DocumentAddressIsEmptyForWindowsThatAreNoBrowser) {
    OwnWindow silent;
    silent.Create(L"Internet Explorer_Server", {0, 0, 10, 10});
    // A window that answers the document request with something that is no document.
    const MessageId getObject = RegisterMessage(L"WM_HTML_GETOBJECT");
    OwnWindow liar;
    liar.react = [getObject](MessageId m, WParam, LParam, LResult& result) {
        result = 12345;
        return m == getObject;
    };
    liar.Create(L"Internet Explorer_Server", {0, 0, 10, 10});
    EXPECT_EQ(DocumentAddressOfWindow(silent.wnd), L"");
    EXPECT_EQ(DocumentAddressOfWindow(liar.wnd), L"");
    EXPECT_EQ(DocumentAddressOfWindow(kNoWindow), L"");
}

// Run where the HTML engine is switched off: the caller learns it and opens the page elsewhere.
TEST_F(WebWin32Test, NoWebViewIsMadeWithoutAnHtmlEngine) {
    OwnWindow host;
    host.Create(L"CRegisterWebWnd", {0, 0, 600, 650});
    EXPECT_EQ(CreateWebView(host.wnd), nullptr);
    EXPECT_EQ(CreateWebView(kNoWindow), nullptr);
}

// The window's script methods as the page reaches them, recording each call: every name it is
// asked for gets the next id.
class RecordingExternal : public ScriptExternal {
public:
    ScriptCallStatus GetIdOfName(const std::wstring& name, long& id) override {
        if (name == L"noSuchMethod") return ScriptCallStatus::UnknownName;
        auto known = std::find(names.begin(), names.end(), name);
        if (known == names.end()) known = names.insert(names.end(), name);
        id = static_cast<long>(known - names.begin()) + 1;
        return ScriptCallStatus::Ok;
    }
    ScriptCallStatus Invoke(long id, const std::vector<ScriptValue>& args, unsigned namedArgs,
                            ScriptValue& result) override {
        calls.push_back(id >= 1 && id <= static_cast<long>(names.size()) ? names[static_cast<std::size_t>(id) - 1]
                                                                          : L"#" + std::to_wstring(id));
        lastArgs = args;
        lastNamedArgs = namedArgs;
        result = answer;
        return status;
    }
    std::vector<std::wstring> names;
    std::vector<std::wstring> calls;
    std::vector<ScriptValue> lastArgs;
    unsigned lastNamedArgs = 0;
    ScriptValue answer;
    ScriptCallStatus status = ScriptCallStatus::Ok;
};

// The page's external object, released at the end of the test.
struct External {
    External() : dispatch(win32::ExternalDispatch::Create()) {}
    ~External() { dispatch->Release(); }
    DISPID IdOf(const wchar_t* name) {
        std::wstring text(name);
        LPOLESTR names[] = {&text[0]};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    }
    // Calls the method with `args` laid out as a script engine lays them out: last first.
    HRESULT Call(const wchar_t* name, std::vector<VARIANT> args, VARIANT& result, UINT* argumentError = nullptr) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{};
        params.rgvarg = reversed.empty() ? nullptr : reversed.data();
        params.cArgs = static_cast<UINT>(reversed.size());
        VariantInit(&result);
        const HRESULT outcome = dispatch->Invoke(IdOf(name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                                 &result, nullptr, argumentError);
        for (VARIANT& arg : args) VariantClear(&arg);
        return outcome;
    }
    win32::ExternalDispatch* dispatch;
};

VARIANT Bstr(const wchar_t* text) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(text);
    return v;
}
VARIANT I4(LONG value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}
VARIANT R8(double value) {
    VARIANT v;
    V_VT(&v) = VT_R8;
    V_R8(&v) = value;
    return v;
}
VARIANT Bool(bool value) {
    VARIANT v;
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

bool SameValue(const ScriptValue& a, const ScriptValue& b) {
    return a.type == b.type && a.text == b.text && a.integer == b.integer && a.number == b.number &&
           a.boolean == b.boolean;
}

TEST(ExternalDispatchTest, PageCallReachesTheMethodWithItsArgumentsInOrder) {
    RecordingExternal methods;
    methods.answer = ScriptValue::Text(L"已登录");
    External external;
    external.dispatch->SetTarget(&methods);
    EXPECT_EQ(external.IdOf(L"StartLogin"), external.IdOf(L"StartLogin"));
    EXPECT_NE(external.IdOf(L"StartLogin"), external.IdOf(L"OnClose"));

    VARIANT empty;
    VariantInit(&empty);
    VARIANT byReference;
    V_VT(&byReference) = VT_BYREF | VT_VARIANT;
    VARIANT referenced = I4(-3);
    V_VARIANTREF(&byReference) = &referenced;
    VARIANT result;
    ASSERT_EQ(external.Call(L"StartLogin",
                            {Bstr(L"张三"), I4(600), R8(2.5), Bool(true), empty, byReference}, result),
              S_OK);
    EXPECT_EQ(methods.calls, (std::vector<std::wstring>{L"StartLogin"}));
    const std::vector<ScriptValue> expected = {ScriptValue::Text(L"张三"), ScriptValue::Integer(600),
                                               ScriptValue::Number(2.5), ScriptValue::Boolean(true), ScriptValue(),
                                               ScriptValue::Integer(-3)};
    ASSERT_EQ(methods.lastArgs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameValue(methods.lastArgs[i], expected[i]));
    }
    ASSERT_EQ(V_VT(&result), VT_BSTR);
    EXPECT_EQ(std::wstring(V_BSTR(&result)), L"已登录");
    VariantClear(&result);
}

TEST(ExternalDispatchTest, ResultsReachThePageAsScriptTypes) {
    struct Case {
        const char* name;
        ScriptValue answer;
        VARTYPE type;
        double value;
    };
    const std::vector<Case> cases = {
        {"nothing", ScriptValue(), VT_EMPTY, 0},
        {"small integer", ScriptValue::Integer(-7), VT_I4, -7},
        {"integer wider than 32 bits", ScriptValue::Integer(5000000000LL), VT_R8, 5000000000.0},
        {"number", ScriptValue::Number(0.25), VT_R8, 0.25},
        {"true", ScriptValue::Boolean(true), VT_BOOL, -1},
    };
    RecordingExternal methods;
    External external;
    external.dispatch->SetTarget(&methods);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        methods.answer = test.answer;
        VARIANT result;
        ASSERT_EQ(external.Call(L"ResizeDialog", {I4(1), I4(2)}, result), S_OK);
        ASSERT_EQ(V_VT(&result), test.type);
        VARIANT number;
        VariantInit(&number);
        if (test.type != VT_EMPTY) {
            ASSERT_EQ(VariantChangeType(&number, &result, 0, VT_R8), S_OK);
            EXPECT_EQ(V_R8(&number), test.value);
        }
        VariantClear(&result);
    }
}

// Each way a call can fail reaches the page as the matching script error.
TEST(ExternalDispatchTest, FailedCallsBecomeScriptErrors) {
    struct Case {
        const char* name;
        ScriptCallStatus status;
        HRESULT expected;
    };
    const std::vector<Case> cases = {
        {"unknown method", ScriptCallStatus::UnknownName, DISP_E_UNKNOWNNAME},
        {"wrong argument count", ScriptCallStatus::BadParamCount, DISP_E_BADPARAMCOUNT},
        {"wrong argument type", ScriptCallStatus::TypeMismatch, DISP_E_TYPEMISMATCH},
        {"named arguments", ScriptCallStatus::NoNamedArgs, DISP_E_NONAMEDARGS},
        {"member not found", ScriptCallStatus::MemberNotFound, DISP_E_MEMBERNOTFOUND},
    };
    RecordingExternal methods;
    External external;
    external.dispatch->SetTarget(&methods);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        methods.status = test.status;
        VARIANT result;
        EXPECT_EQ(external.Call(L"doRefresh", {}, result), test.expected);
    }
}

// Named arguments reach the methods counted, after the positional ones; an unknown name has no id;
// a property write, an argument no script value can carry and any call once the window has gone are
// refused before the methods see them.
TEST(ExternalDispatchTest, CallsAsTheMethodsSeeThemOrNot) {
    RecordingExternal methods;
    External external;
    external.dispatch->SetTarget(&methods);
    const DISPID id = external.IdOf(L"changeCustomer");
    VARIANT args[2] = {Bstr(L"named"), Bstr(L"42")};
    DISPID named = 7;
    DISPPARAMS withName{args, &named, 2, 1};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(external.dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &withName, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(methods.lastNamedArgs, 1u);
    ASSERT_EQ(methods.lastArgs.size(), 1u);
    EXPECT_EQ(methods.lastArgs[0].text, L"42");
    EXPECT_EQ(external.dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &withName, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    VariantClear(&args[0]);
    VariantClear(&args[1]);

    std::wstring unknownName = L"noSuchMethod";
    std::wstring parameterName = L"code";
    LPOLESTR names[] = {&unknownName[0], &parameterName[0]};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(external.dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    std::wstring knownName = L"OnClose";
    names[0] = &knownName[0];
    EXPECT_EQ(external.dispatch->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], external.IdOf(L"OnClose"));
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);

    VARIANT unknown;
    V_VT(&unknown) = VT_UNKNOWN;
    V_UNKNOWN(&unknown) = nullptr;
    UINT argumentError = 99;
    methods.calls.clear();
    EXPECT_EQ(external.Call(L"changeCustomer", {Bstr(L"42"), unknown}, result, &argumentError), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError, 0u);  // the last argument is the first in the array

    external.dispatch->SetTarget(nullptr);
    EXPECT_EQ(external.dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    std::wstring anyName = L"changeCustomer";
    names[0] = &anyName[0];
    EXPECT_EQ(external.dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    EXPECT_TRUE(methods.calls.empty());
}

}  // namespace
