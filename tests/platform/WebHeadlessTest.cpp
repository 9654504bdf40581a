// On the headless desktop: the embedded web view's script bridge, a foreign browser's document address and the
// asynchronous GET whose outcome reaches a window as a message.
#include "platform/HttpGet.h"
#include "platform/WebView.h"
#include "TestDesktop.h"

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::ForeignWindow;
using platformtest::OwnWindow;
using platformtest::Seen;

using WebHeadlessTest = DesktopTest;

// Records each completed document address in order. The test reads the list to check that a
// superseded navigation never completes.
class Listener : public WebViewListener {
public:
    void OnDocumentComplete(const std::wstring& url) override { loaded.push_back(url); }
    std::vector<std::wstring> loaded;
};

// Script methods: "StartLogin" (id 1) with two texts, anything else unknown.
class External : public ScriptExternal {
public:
    // The script side first resolves a name to an id. Only "StartLogin" gets one (1); any other
    // name is UnknownName.
    ScriptCallStatus GetIdOfName(const std::wstring& name, long& id) override {
        if (name != L"StartLogin") return ScriptCallStatus::UnknownName;
        id = 1;
        return ScriptCallStatus::Ok;
    }
    // The checks run in this order: id, then named arguments, then count. So a call with two texts
    // and one named argument reports NoNamedArgs, and an unknown id reports MemberNotFound before
    // its arguments are counted. The texts are joined with "/", so an empty second text records
    // "u@c/".
    ScriptCallStatus Invoke(long id, const std::vector<ScriptValue>& args, unsigned namedArgs,
                            ScriptValue& result) override {
        if (id != 1) return ScriptCallStatus::MemberNotFound;
        if (namedArgs > 0) return ScriptCallStatus::NoNamedArgs;
        if (args.size() != 2) return ScriptCallStatus::BadParamCount;
        calls.push_back(args[0].text + L"/" + args[1].text);
        result = ScriptValue::Integer(1);
        return ScriptCallStatus::Ok;
    }
    std::vector<std::wstring> calls;
};

TEST_F(WebHeadlessTest, PagesLoadInOrderAndCallBothWays) {
    OwnWindow host;
    host.Create(L"CRegisterWebWnd", {0, 0, 600, 650});
    auto view = CreateWebView(host.wnd);
    ASSERT_NE(view, nullptr);
    Listener listener;
    External external;
    view->SetListener(&listener);
    view->SetExternal(&external);
    view->SetHostOptions(true, true);
    // Page functions are registered per address prefix. This one echoes its third argument, or
    // "error" for any other count.
    Desktop::SetPageFunction(L"http://server/note", L"changeCustomer", [](const std::vector<std::wstring>& args) {
        PageCallResult result;
        result.value = ScriptValue::Text(args.size() == 3 ? args[2] : L"error");
        return result;
    });
    // A longer prefix with the same function name fails. It is picked over the shorter prefix once
    // "note?x=1" is loaded.
    Desktop::SetPageFunction(L"http://server/note?x=1", L"changeCustomer", [](const std::vector<std::wstring>&) {
        return PageCallResult{PageCallStatus::Failed, {}};
    });

    // Navigate only queues the load. Until RunPosted there is no document, so page calls report
    // NoDocument and the external methods are unknown.
    ASSERT_TRUE(view->Navigate(L"http://server/note?u=1"));
    EXPECT_EQ(view->CallFunction(L"changeCustomer", {L"23", L"pw", L"张三"}).status, PageCallStatus::NoDocument);
    // The desktop's id of the view hosted in this window is what the desktop-side external calls
    // take.
    int id = Desktop::WebViewOf(host.wnd);
    ScriptValue ignored;
    EXPECT_EQ(Desktop::CallExternal(id, L"StartLogin", {}, ignored), ScriptCallStatus::UnknownName);  // not loaded
    // Delivering the posted work completes the load and reports it to the listener.
    Desktop::RunPosted();
    EXPECT_EQ(listener.loaded, std::vector<std::wstring>{L"http://server/note?u=1"});

    PageCallResult answer = view->CallFunction(L"changeCustomer", {L"23", L"pw", L"张三"});
    EXPECT_EQ(answer.status, PageCallStatus::Ok);
    EXPECT_EQ(answer.value.text, L"张三");
    // No function of that name is registered for the loaded page.
    EXPECT_EQ(view->CallFunction(L"doSomething", {}).status, PageCallStatus::NoFunction);

    ScriptValue result;
    EXPECT_EQ(Desktop::CallExternal(id, L"StartLogin", {ScriptValue::Text(L"u@c"), ScriptValue::Text(L"")}, result),
              ScriptCallStatus::Ok);
    EXPECT_EQ(result.integer, 1);
    EXPECT_EQ(external.calls, std::vector<std::wstring>{L"u@c/"});
    EXPECT_EQ(Desktop::CallExternal(id, L"StartLogin", {}, result), ScriptCallStatus::BadParamCount);
    EXPECT_EQ(Desktop::CallExternal(id, L"OnClose", {}, result), ScriptCallStatus::UnknownName);
    long dispId = 0;
    // The name is resolved apart from the call, so the count of named arguments can be passed
    // explicitly to InvokeExternal.
    ASSERT_EQ(Desktop::ExternalIdOfName(id, L"StartLogin", dispId), ScriptCallStatus::Ok);
    EXPECT_EQ(Desktop::InvokeExternal(id, dispId, {ScriptValue::Text(L"a"), ScriptValue::Text(L"b")}, 1, result),
              ScriptCallStatus::NoNamedArgs);
    EXPECT_EQ(Desktop::InvokeExternal(id, dispId + 1, {}, 0, result), ScriptCallStatus::MemberNotFound);

    // A second navigation before the first completes: only the second completes; the longest
    // matching prefix picks the page's functions.
    view->Navigate(L"http://server/other");
    // This navigation supersedes the one just started. Only it completes, so two loads are
    // recorded in all.
    view->Navigate(L"http://server/note?x=1");
    Desktop::RunPosted();
    EXPECT_EQ(listener.loaded.back(), L"http://server/note?x=1");
    EXPECT_EQ(listener.loaded.size(), 2u);
    EXPECT_EQ(view->CallFunction(L"changeCustomer", {}).status, PageCallStatus::Failed);

    auto views = Desktop::WebViews();
    ASSERT_EQ(views.size(), 1u);
    // SetHostOptions(true, true) shows as no border and no scroll bars; hasExternal follows
    // SetExternal.
    EXPECT_TRUE(views[0].noBorder && views[0].noScrollBars && views[0].hasExternal);
    auto calls = Desktop::PageCalls();
    // Every page call attempt is logged, even those answered NoDocument and NoFunction. The four
    // calls are the NoDocument one, the echo, "doSomething" and the failing one, so calls[1] holds
    // the echo's arguments.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].args, (std::vector<std::wstring>{L"23", L"pw", L"张三"}));

    // Releasing the view takes it off the desktop's list.
    view.reset();
    EXPECT_TRUE(Desktop::WebViews().empty());
}

// As on a system without a browser engine: no web view, so the caller opens the page elsewhere.
TEST_F(WebHeadlessTest, NoWebViewWithoutABrowserEngine) {
    OwnWindow host;
    host.Create(L"CRegisterWebWnd", {0, 0, 600, 650});
    // While the engine is marked unavailable, CreateWebView returns null; turning it back on lets
    // a view be created again.
    Desktop::SetWebEngineAvailable(false);
    EXPECT_EQ(CreateWebView(host.wnd), nullptr);
    Desktop::SetWebEngineAvailable(true);
    EXPECT_NE(CreateWebView(host.wnd), nullptr);
}

TEST_F(WebHeadlessTest, DocumentAddressOfAForeignBrowserWindow) {
    NativeWnd browser = ForeignWindow(L"Internet Explorer_Server", L"", {0, 0, 10, 10});
    // A foreign window with no document address set answers an empty text.
    EXPECT_EQ(DocumentAddressOfWindow(browser), L"");
    Desktop::SetDocumentAddress(browser, L"http://im/chat?&uid=cntaobao%D5%C5&x=1");
    EXPECT_EQ(DocumentAddressOfWindow(browser), L"http://im/chat?&uid=cntaobao%D5%C5&x=1");
}

TEST_F(WebHeadlessTest, HttpGetOutcomeArrivesAsAMessage) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    // Discards the creation messages, so only the request outcomes are compared.
    login.seen.clear();

    // Status 200 posts the reply message. Status 404 and status 0 (no connection) post the failure
    // message. In every case the request keeps the status and the body it was answered with.
    struct Case {
        const char* name;
        int status;
        MessageId expected;
    };
    const std::vector<Case> cases = {
        {"status 200: reply", 200, kWmHttpGetReply},
        {"status 404: failure", 404, kWmHttpGetFailed},
        {"no connection: failure", 0, kWmHttpGetFailed},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        login.seen.clear();
        auto request = StartHttpGet("http://server/login?u=1", login.wnd).request;
        ASSERT_NE(request, nullptr);
        Desktop::RunPosted();
        // The outcome arrives only after the desktop answers the waiting request.
        EXPECT_TRUE(login.seen.empty());  // nothing before the reply
        ASSERT_TRUE(Desktop::AnswerHttpGet(test.status, "<xml/>"));
        Desktop::RunPosted();
        // The message carries zero parameters; the window reads the outcome from the request
        // object.
        EXPECT_EQ(login.Only({kWmHttpGetReply, kWmHttpGetFailed}), (std::vector<Seen>{{test.expected, 0, 0}}));
        EXPECT_EQ(request->Status(), test.status);
        EXPECT_EQ(request->ResponseBody(), "<xml/>");
    }

    // Scripted ahead; and an aborted request never reports.
    Desktop::ScriptHttpReply(200, "ok");
    auto scripted = StartHttpGet("http://server/login?u=2", login.wnd).request;
    auto aborted = StartHttpGet("http://server/login?u=3", login.wnd).request;
    // Aborting while unanswered removes the request from the waiting list. No request is left
    // waiting, so a late answer finds none and returns false.
    aborted->Abort();
    EXPECT_EQ(Desktop::WaitingHttpGets(), 0u);
    EXPECT_FALSE(Desktop::AnswerHttpGet(200, "late"));
    login.seen.clear();
    // Only the scripted reply is delivered; the aborted request sends nothing.
    Desktop::RunPosted();
    EXPECT_EQ(login.Only({kWmHttpGetReply, kWmHttpGetFailed}), (std::vector<Seen>{{kWmHttpGetReply, 0, 0}}));
    EXPECT_EQ(scripted->ResponseBody(), "ok");
    // Three GETs come from the loop, plus u=2 and u=3, making five. The aborted request stays in
    // the log as the last entry.
    EXPECT_EQ(Desktop::HttpGetLog().size(), 5u);
    EXPECT_EQ(Desktop::HttpGetLog()[4].url, "http://server/login?u=3");

}

TEST_F(WebHeadlessTest, HttpGetTellsAMissingComponentFromARefusedRequest) {
    OwnWindow login;
    login.Create(L"LoginWnd", {0, 0, 10, 10});
    EXPECT_EQ(StartHttpGet("http://server/login", login.wnd).status, HttpGetStatus::Sent);
    // A failed send reports NotSent with no request.
    Desktop::SetHttpSendFails(true);
    HttpGetStart refused = StartHttpGet("http://server/login", login.wnd);
    EXPECT_EQ(refused.status, HttpGetStatus::NotSent);
    EXPECT_EQ(refused.request, nullptr);
    // A missing HTTP component reports NoComponent. Neither failure posts any message to the
    // window.
    Desktop::SetHttpAvailable(false);
    HttpGetStart missing = StartHttpGet("http://server/login", login.wnd);
    EXPECT_EQ(missing.status, HttpGetStatus::NoComponent);
    EXPECT_EQ(missing.request, nullptr);
    Desktop::RunPosted();
    EXPECT_TRUE(login.Only({kWmHttpGetReply, kWmHttpGetFailed}).empty());
}

}  // namespace
