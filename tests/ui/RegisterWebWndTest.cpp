// The web page window on the headless desktop: the page calling the window's script methods as page
// script does (by dispatch id, after asking for the name), the loading indicator, the road where no
// browser engine exists, the program calling page functions, and the windows that open pages
// through their seams reaching the real window at the right address.
#include "UiWorld.h"

#include "app/startup/Startup.h"
#include "net/ServerApi.h"
#include "platform/Message.h"
#include "platform/TrayIcon.h"
#include "platform/Window.h"
#include "support/UiDriver.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CMiniChatDialog.h"
#include "ui/CRegisterWebWnd.h"
#include "ui/CallScript.h"
#include "ui/IDispDynImpl.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "ui/models/FaqPages.h"
#include "uikit/Edit.h"
#include "uikit/Event.h"
#include "uikit/Label.h"
#include "uikit/WebBrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::NativeWnd;
using platform::PageCallResult;
using platform::PageCallStatus;
using platform::Rect;
using platform::ScriptCallStatus;
using platform::ScriptValue;
using platform::headless::HeadlessDesktop;
using platform::headless::MessageBoxLog;
using platform::headless::ShellOpenLog;
using qvtest::UiDriver;

const std::wstring kPage = L"http://127.0.0.1:9/page";

ScriptValue T(const wchar_t* text) { return ScriptValue::Text(text); }
ScriptValue I(long long value) { return ScriptValue::Integer(value); }
ScriptValue N(double value) { return ScriptValue::Number(value); }

// The page in the window calls a method of its external object as script does: the id of the
// name first, then the call by id.
ScriptCallStatus PageCalls(NativeWnd wnd, const std::wstring& name, const std::vector<ScriptValue>& args,
                           unsigned namedArgs = 0) {
    const int view = HeadlessDesktop::WebViewOf(wnd);
    long id = 0;
    const ScriptCallStatus found = HeadlessDesktop::ExternalIdOfName(view, name, id);
    if (found != ScriptCallStatus::Ok) return found;
    ScriptValue result;
    return HeadlessDesktop::InvokeExternal(view, id, args, namedArgs, result);
}

// The program's real web page seams, as start-up sets them.
void InstallWebSeams(CAppContext& app) {
    ui::Seams().openWebPage = [&app](NativeWnd owner, const ui::WebPageRequest& page) { ShowWebPage(app, owner, page); };
    ui::Seams().openSignUp = [&app](NativeWnd owner, const ui::WebPageRequest& page) {
        return ShowSignUpPage(app, owner, page);
    };
}

class RegisterWebWndTest : public ::testing::Test {
protected:
    void TearDown() override { ui::Seams() = ui::WindowSeams(); }
    CAppContext& App() { return m_world.App(); }

    // A window showing `url`, not modal, placed at `rect` (the skin's size when empty), its page
    // loaded unless there is no browser engine.
    std::unique_ptr<CRegisterWebWnd> Open(const std::wstring& url, const Rect& rect = Rect()) {
        auto wnd = std::make_unique<CRegisterWebWnd>(App());
        wnd->SetUrl(url);
        wnd->SetCaption(L"用户注册");
        EXPECT_NE(wnd->Create(platform::kNoWindow, L"", CRegisterWebWnd::kWindowStyle, 0, rect), platform::kNoWindow)
            << ToUtf8(wnd->SkinError());
        UiDriver::RunPosted();
        return wnd;
    }

    uitest::UiWorld m_world;
};

// What the page can call and how each call ends, through the window's own modal run.
TEST_F(RegisterWebWndTest, PageCallsTheScriptMethodsByAnyCaseWithTheirRules) {
    struct Case {
        const char* what;
        std::wstring name;
        std::vector<ScriptValue> args;
        unsigned namedArgs;
        ScriptCallStatus status;
        bool closes;  // otherwise the agent closes the window with its close button (result 2)
        int result;
        std::wstring userName, password;
    };
    const std::vector<Case> cases = {
        {"StartLogin", L"StartLogin", {T(L"bob@acme"), T(L"密码1")}, 0, ScriptCallStatus::Ok, true, 1, L"bob@acme", L"密码1"},
        {"startlogin", L"startlogin", {T(L"bob@acme"), T(L"x")}, 0, ScriptCallStatus::Ok, true, 1, L"bob@acme", L"x"},
        {"STARTLOGIN", L"STARTLOGIN", {T(L"bob@acme"), T(L"x")}, 0, ScriptCallStatus::Ok, true, 1, L"bob@acme", L"x"},
        {"empty strings", L"StartLogin", {T(L""), T(L"")}, 0, ScriptCallStatus::Ok, true, 1, L"", L""},
        {"numbers where texts are expected", L"StartLogin", {I(123), N(4.5)}, 0, ScriptCallStatus::Ok, true, 1,
         L"123", L"4.5"},
        {"too few arguments", L"StartLogin", {T(L"bob@acme")}, 0, ScriptCallStatus::BadParamCount, false, 2, L"", L""},
        {"too many arguments", L"StartLogin", {T(L"a"), T(L"b"), T(L"c")}, 0, ScriptCallStatus::BadParamCount, false, 2,
         L"", L""},
        {"named arguments", L"StartLogin", {T(L"a"), T(L"b")}, 1, ScriptCallStatus::NoNamedArgs, false, 2, L"", L""},
        {"OnClose", L"onCLOSE", {I(7)}, 0, ScriptCallStatus::Ok, true, 7, L"", L""},
        {"OnClose with a number as text", L"OnClose", {T(L" 7 ")}, 0, ScriptCallStatus::Ok, true, 7, L"", L""},
        {"OnClose with a word", L"OnClose", {T(L"soon")}, 0, ScriptCallStatus::TypeMismatch, false, 2, L"", L""},
        {"OnClose without its code", L"OnClose", {}, 0, ScriptCallStatus::BadParamCount, false, 2, L"", L""},
        {"resizedialog", L"resizedialog", {I(550), I(550)}, 0, ScriptCallStatus::Ok, false, 2, L"", L""},
        {"ResizeDialog with a word", L"ResizeDialog", {T(L"wide"), I(100)}, 0, ScriptCallStatus::TypeMismatch, false, 2,
         L"", L""},
        {"unknown name", L"Close", {}, 0, ScriptCallStatus::UnknownName, false, 2, L"", L""},
        {"the note page's method", L"doRefresh", {}, 0, ScriptCallStatus::UnknownName, false, 2, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegisterWebWnd wnd(App());
        wnd.SetUrl(kPage);
        ScriptCallStatus status = ScriptCallStatus::MemberNotFound;
        UiDriver::WhenWindowAppears(L"CRegisterWebWnd", c.what, [&](UiDriver& page) {
            status = PageCalls(page.Window(), c.name, c.args, c.namedArgs);
            if (!c.closes) page.Click(L"closebtn");
        });
        ASSERT_NE(wnd.Create(platform::kNoWindow, L"", CRegisterWebWnd::kWindowStyle, 0), platform::kNoWindow);
        wnd.CenterWindow();
        EXPECT_EQ(wnd.ShowModal(), c.result);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(wnd.LoginStarted(), c.result == 1);
        EXPECT_EQ(wnd.UserName(), c.userName);
        EXPECT_EQ(wnd.Password(), c.password);
    }
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
    EXPECT_TRUE(MessageBoxLog().empty());
}

// Dispatch ids are the methods' places in the table; an id beyond it is no member.
TEST_F(RegisterWebWndTest, DispatchIdsArePositions) {
    auto wnd = Open(kPage);
    const int view = HeadlessDesktop::WebViewOf(wnd->GetHWND());
    const std::vector<std::pair<std::wstring, long>> names = {{L"StartLogin", 1}, {L"OnClose", 2}, {L"ResizeDialog", 3}};
    for (const auto& [name, expected] : names) {
        long id = 0;
        EXPECT_EQ(HeadlessDesktop::ExternalIdOfName(view, name, id), ScriptCallStatus::Ok);
        EXPECT_EQ(id, expected) << ToUtf8(name);
    }
    ScriptValue result;
    for (long id : {0L, 4L, -1L}) {
        EXPECT_EQ(HeadlessDesktop::InvokeExternal(view, id, {I(1)}, 0, result), ScriptCallStatus::MemberNotFound) << id;
    }
}

// The page sizes the window; it stays centred in the work area (1920 x 1040) and reachable.
TEST_F(RegisterWebWndTest, ResizeDialogResizesAndCentres) {
    struct Case {
        int width, height;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {550, 550, {685, 245, 1235, 795}},
        {0, 0, {840, 460, 1080, 580}},          // no smaller than its caption and close button
        {4000, 3000, {0, 0, 1920, 1040}},       // no larger than the work area
        {-5, 300, {840, 370, 1080, 670}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto wnd = Open(kPage, {10, 20, 610, 670});
        ScriptValue result;
        EXPECT_EQ(HeadlessDesktop::CallExternal(HeadlessDesktop::WebViewOf(wnd->GetHWND()), L"ResizeDialog",
                                                {I(c.width), I(c.height)}, result),
                  ScriptCallStatus::Ok);
        EXPECT_EQ(platform::WindowRect(wnd->GetHWND()), c.expected);
        // The page fills the window below its caption.
        wnd->Host().EnsureLayout();
        const Rect page = UiDriver(*wnd).Control(L"webbrowser").GetRect();
        EXPECT_EQ(page.Width(), c.expected.Width() - 2);
        EXPECT_EQ(page.bottom, c.expected.Height() - 1);
    }
}

// The indicator shows until the page is there; then the page shows, without a border and (unless the
// opener forbade them) with scroll bars, the window's methods as its external object.
TEST_F(RegisterWebWndTest, LoadingIndicatorUntilThePageIsThere) {
    for (bool scroll : {true, false}) {
        SCOPED_TRACE(scroll);
        CRegisterWebWnd wnd(App());
        wnd.SetUrl(kPage);
        wnd.SetCaption(L"知识库导入");
        wnd.SetScroll(scroll);
        ASSERT_NE(wnd.Create(platform::kNoWindow, L"", CRegisterWebWnd::kWindowStyle, 0), platform::kNoWindow);
        UiDriver driver(wnd);
        EXPECT_TRUE(driver.Control(L"loading").IsShown());
        EXPECT_FALSE(driver.Control(L"webbrowser").IsShown());
        EXPECT_EQ(driver.Control(L"windowcaption").Text(), L"知识库导入");
        EXPECT_EQ(platform::WindowRect(wnd.GetHWND()).Width(), 760);

        UiDriver::RunPosted();
        EXPECT_FALSE(driver.Control(L"loading").IsShown());
        EXPECT_TRUE(driver.Control(L"webbrowser").IsShown());
        EXPECT_FALSE(driver.Control(L"outside").IsShown());
        const auto views = HeadlessDesktop::WebViews();
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].url, kPage);
        EXPECT_TRUE(views[0].visible);
        EXPECT_TRUE(views[0].noBorder);
        EXPECT_EQ(views[0].noScrollBars, !scroll);
        EXPECT_TRUE(views[0].hasExternal);
        EXPECT_TRUE(ShellOpenLog().empty());
    }
}

// Without a browser engine the page goes to the system's browser and the window says so; an
// address that is no web address is never handed to the shell.
TEST_F(RegisterWebWndTest, WithoutABrowserEngineThePageGoesToTheBrowser) {
    struct Case {
        const char* what;
        std::wstring url;
        bool shellOpens;
        bool handedToShell;
        std::wstring tip;
    };
    const std::wstring opened = L"本机没有可用的网页组件，页面已在浏览器中打开。";
    const std::wstring notOpened = L"本机没有可用的网页组件，也未能打开浏览器，请在浏览器中访问下面的地址。";
    const std::vector<Case> cases = {
        {"web page", kPage, true, true, opened},
        {"https, capitals", L"HTTPS://127.0.0.1:9/x", true, true, opened},
        {"the shell fails", kPage, false, true, notOpened},
        {"a program path", L"C:\\Windows\\system32\\calc.exe", true, false, notOpened},
        {"a local file", L"file:///C:/x.html", true, false, notOpened},
        {"no address", L"", true, false, notOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessDesktop::SetWebEngineAvailable(false);
        platform::headless::ClearProcessLogs();
        platform::headless::ScriptShellOpenResult(c.shellOpens);
        CRegisterWebWnd wnd(App());
        wnd.SetUrl(c.url);
        UiDriver::WhenWindowAppears(L"CRegisterWebWnd", "read and close", [&](UiDriver& page) {
            EXPECT_TRUE(page.Control(L"outside").IsShown());
            EXPECT_FALSE(page.Control(L"loading").IsShown());
            EXPECT_FALSE(page.Control(L"webbrowser").IsShown());
            EXPECT_EQ(page.Control(L"outsidetip").Text(), c.tip);
            EXPECT_EQ(page.Get<uikit::Edit>(L"outsideurl").Text(), c.url);
            page.Click(L"closebtn");
        });
        ASSERT_NE(wnd.Create(platform::kNoWindow, L"", CRegisterWebWnd::kWindowStyle, 0), platform::kNoWindow);
        EXPECT_EQ(wnd.ShowModal(), 2);
        EXPECT_TRUE(wnd.OpenedOutside());
        const auto shell = ShellOpenLog();
        ASSERT_EQ(shell.size(), c.handedToShell ? 1u : 0u);
        if (c.handedToShell) {
            EXPECT_EQ(shell[0].file, c.url);
            EXPECT_EQ(shell[0].verb, L"Open");
        }
        EXPECT_TRUE(HeadlessDesktop::WebViews().empty());
    }
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
}

// The program calls page functions: the page gets the arguments last first; a page that is not
// there, has no script or lacks the function gives its text without a word to the agent; a
// function that fails is reported in a message box.
TEST_F(RegisterWebWndTest, CallScriptReturnsTheResultOrItsFailureText) {
    std::vector<std::vector<std::wstring>> received;
    HeadlessDesktop::SetPageFunction(kPage, L"join", [&](const std::vector<std::wstring>& args) {
        received.push_back(args);
        return PageCallResult{PageCallStatus::Ok, ScriptValue::Text(args.empty() ? L"" : args[0] + L"+")};
    });
    HeadlessDesktop::SetPageFunction(kPage, L"noScript", [](const std::vector<std::wstring>&) {
        return PageCallResult{PageCallStatus::NoScript, {}};
    });
    HeadlessDesktop::SetPageFunction(kPage, L"broken", [](const std::vector<std::wstring>&) {
        return PageCallResult{PageCallStatus::Failed, {}};
    });
    auto wnd = std::make_unique<CRegisterWebWnd>(App());
    wnd->SetUrl(kPage);
    ASSERT_NE(wnd->Create(platform::kNoWindow, L"", CRegisterWebWnd::kWindowStyle, 0), platform::kNoWindow);
    auto& browser = UiDriver(*wnd).Get<uikit::WebBrowser>(L"webbrowser");
    const ScriptValue early = ui::CallScript(browser, L"join", {L"a"});
    EXPECT_EQ(early.text, L"初始化IE htmlDocument 失败，建议升级IE浏览器");
    UiDriver::RunPosted();

    struct Case {
        std::wstring function;
        std::vector<std::wstring> args;
        ScriptValue::Type type;
        std::wstring result;
    };
    const std::vector<Case> cases = {
        {L"join", {L"10", L"pw", L"张三"}, ScriptValue::Type::Text, L"张三+"},
        {L"undefinedFunction", {L"x"}, ScriptValue::Type::Text, L"获取函数undefinedFunction失败"},
        {L"noScript", {}, ScriptValue::Type::Text, L"初始化IE JavaScript 失败，建议升级IE浏览器"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.function));
        const ScriptValue value = ui::CallScript(browser, c.function, c.args);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.text, c.result);
    }
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::vector<std::wstring>{L"张三", L"pw", L"10"}));
    EXPECT_TRUE(MessageBoxLog().empty());

    const ScriptValue failed = ui::CallScript(browser, L"broken", {L"x"});
    EXPECT_EQ(failed.type, ScriptValue::Type::Empty);
    const auto boxes = MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"执行函数broken失败");
    EXPECT_EQ(boxes[0].caption, L"Quorvin");
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(boxes[0].buttons, platform::MsgButtons::Ok);
}

// Arguments reach a method converted to its declared types as the script engine's variant
// conversion would convert them.
TEST(DispArgConversionTest, ConvertsAsTheScriptEngineDoes) {
    struct Case {
        const char* what;
        ScriptValue in;
        ui::DispArgType type;
        bool ok;
        ScriptValue out;
    };
    using ui::DispArgType;
    const std::vector<Case> cases = {
        {"text stays", T(L"张三"), DispArgType::Text, true, T(L"张三")},
        {"integer to text", I(-42), DispArgType::Text, true, T(L"-42")},
        {"number to text", N(0.25), DispArgType::Text, true, T(L"0.25")},
        {"whole number to text", N(550), DispArgType::Text, true, T(L"550")},
        {"true to text", ScriptValue::Boolean(true), DispArgType::Text, true, T(L"-1")},
        {"nothing to text", ScriptValue(), DispArgType::Text, true, T(L"")},
        {"integer stays", I(550), DispArgType::Integer, true, I(550)},
        {"text digits", T(L"550"), DispArgType::Integer, true, I(550)},
        {"text with spaces and sign", T(L" -12 "), DispArgType::Integer, true, I(-12)},
        {"fraction rounds half to even", T(L"2.5"), DispArgType::Integer, true, I(2)},
        {"fraction rounds half to even, up", N(3.5), DispArgType::Integer, true, I(4)},
        {"true to integer", ScriptValue::Boolean(true), DispArgType::Integer, true, I(-1)},
        {"nothing to integer", ScriptValue(), DispArgType::Integer, true, I(0)},
        {"word", T(L"wide"), DispArgType::Integer, false, {}},
        {"empty text", T(L""), DispArgType::Integer, false, {}},
        {"digits then a word", T(L"12px"), DispArgType::Integer, false, {}},
        {"beyond 32 bits", I(1LL << 31), DispArgType::Integer, false, {}},
        {"text beyond 32 bits", T(L"99999999999"), DispArgType::Integer, false, {}},
        {"number beyond 32 bits", N(-3e9), DispArgType::Integer, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptValue out;
        ASSERT_EQ(ui::ConvertScriptArg(c.in, c.type, out), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(out.type, c.out.type);
        EXPECT_EQ(out.text, c.out.text);
        EXPECT_EQ(out.integer, c.out.integer);
    }
}

// The knowledge-base window's import page through the real seam: the import address in the web
// page window, and once the agent has closed it, the synchronisation.
TEST_F(RegisterWebWndTest, ImportPageThenSynchronisation) {
    App().m_login.loggedIn = true;
    App().m_login.userName = L"alice@acme";
    App().SplitLoginName();
    InstallWebSeams(App());
    std::vector<std::wstring> steps;
    ui::Seams().runSync = [&](NativeWnd, ui::SyncKind kind) {
        steps.push_back(kind == ui::SyncKind::ForceDownload ? L"forced sync" : L"other sync");
        return true;
    };
    ui::CFaqSortWnd panel(App(), ui::FaqWndMode::Manage);
    ASSERT_NE(panel.Create(platform::kNoWindow, L"", ui::CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow);
    UiDriver::WhenWindowAppears(L"CRegisterWebWnd", "the import page", [&](UiDriver& page) {
        steps.push_back(HeadlessDesktop::WebViews().back().url);
        EXPECT_EQ(page.Control(L"windowcaption").Text(), L"知识库导入");
        EXPECT_EQ(platform::OwnerWindow(page.Window()), panel.GetHWND());
        page.Click(L"closebtn");
    });
    UiDriver(panel).Click(L"importbtn");
    const std::wstring importUrl = FromAnsi(App().m_session.ForwardUrl(ui::kImportNext));
    EXPECT_NE(importUrl.find(L"/url?"), std::wstring::npos);
    EXPECT_EQ(steps, (std::vector<std::wstring>{importUrl, L"forced sync"}));
}

// The bar's web page button through the real seam: the login's page and caption at 745 x 535.
TEST_F(RegisterWebWndTest, BarButtonOpensTheLoginsPage) {
    App().m_login.loggedIn = true;
    App().m_login.hotUrl = L"http://127.0.0.1:9/top";
    App().m_login.hotName = L"精品推荐";
    InstallWebSeams(App());
    CMiniChatDialog bar(App());
    ASSERT_NE(bar.Create(platform::kNoWindow, L"ChatDialog", platform::kWsPopup | platform::kWsVisible, 0),
              platform::kNoWindow);
    bool seen = false;
    UiDriver::WhenWindowAppears(L"CRegisterWebWnd", "the bar's page", [&](UiDriver& page) {
        seen = true;
        EXPECT_EQ(HeadlessDesktop::WebViews().back().url, L"http://127.0.0.1:9/top");
        EXPECT_EQ(page.Control(L"windowcaption").Text(), L"精品推荐");
        const Rect rect = platform::WindowRect(page.Window());
        EXPECT_EQ(rect.Width(), 745);
        EXPECT_EQ(rect.Height(), 535);
        EXPECT_EQ(PageCalls(page.Window(), L"OnClose", {I(1)}), ScriptCallStatus::Ok);
    });
    UiDriver(bar).Click(App().m_layoutLeft ? L"shortcut" : L"hotquestion");
    EXPECT_TRUE(seen);
}

// A sign-up page that starts a login without a name signs nobody up.
TEST_F(RegisterWebWndTest, SignUpWithoutANameIsNoSignUp) {
    struct Case {
        const char* what;
        std::wstring method;
        std::vector<ScriptValue> args;
        bool completed;
    };
    const std::vector<Case> cases = {
        {"a new account", L"StartLogin", {T(L"bob@acme"), T(L"pw")}, true},
        {"no name", L"StartLogin", {T(L""), T(L"pw")}, false},
        {"closed by the page with 1", L"OnClose", {I(1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiDriver::WhenWindowAppears(L"CRegisterWebWnd", c.what, [&](UiDriver& page) {
            EXPECT_EQ(PageCalls(page.Window(), c.method, c.args), ScriptCallStatus::Ok);
        });
        const ui::SignUpResult result = ShowSignUpPage(App(), platform::kNoWindow, {kPage, L"用户注册", 0, 0});
        EXPECT_EQ(result.completed, c.completed);
        EXPECT_EQ(result.loginName, c.completed ? L"bob@acme" : L"");
        EXPECT_EQ(result.password, c.completed ? L"pw" : L"");
    }
}

// The program as the agent runs it the first time: the login window opens the password reset page
// in the browser, its sign-up page signs up and logs in (the reference server knows the account), and the main window then shows the welcome
// page; under every page the real web page window opened by start-up's seams.
TEST(RegisterWebWndProgramTest, SignUpFromTheLoginWindowThenTheWelcomePage) {
    uitest::UiWorld::Options options;
    options.bringUp = false;
    uitest::UiWorld world(options);
    const std::wstring programDir = world.App().m_programDir;
    const std::wstring serverBase = FromUtf8(world.Server().BaseUrl());
    world.ReleaseApp();
    const qvtest::ReferenceAccount& alice = qvtest::ReferenceServer::kAlice;

    std::vector<std::wstring> pages;
    UiDriver::WhenWindowAppears(L"LoginWnd", "password reset, then sign up", [](UiDriver& login) {
        login.Click(L"forgetbtn");
        login.Click(L"registerbtn");
    });
    UiDriver::WhenWindowAppears(L"CRegisterWebWnd", "the sign-up page", [&](UiDriver& page) {
        pages.push_back(page.Control(L"windowcaption").Text() + L" " + HeadlessDesktop::WebViews().back().url);
        PageCalls(page.Window(), L"StartLogin", {ScriptValue::Text(FromUtf8(alice.Login())),
                                                 ScriptValue::Text(FromUtf8(alice.password))});
    });
    // The main window's first half second: its timers run, the welcome page among them.
    UiDriver::WhenWindowAppears(L"quorvinWnd", "half a second passes", [](UiDriver&) { UiDriver::AdvanceClock(600); });
    Rect welcomeRect;
    UiDriver::WhenWindowAppears(L"CRegisterWebWnd", "the welcome page", [&](UiDriver& page) {
        pages.push_back(page.Control(L"windowcaption").Text() + L" " + HeadlessDesktop::WebViews().back().url);
        welcomeRect = platform::WindowRect(page.Window());
        page.Click(L"closebtn");
    });
    HeadlessDesktop::WhenIdle("exit from the tray", [] {
        UiDriver::AnswerNextMenu(ui::kCmdExit);
        HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmRButtonUp);
    });
    EXPECT_EQ(RunQuorvin(StartupOptions{programDir}), 0);
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
    EXPECT_EQ(pages, (std::vector<std::wstring>{L"用户注册 " + serverBase + L"/user/showCreateCompany/",
                                                L"欢迎您 " + serverBase + L"/welcome/"}));
    // The password reset page is the system browser's.
    const auto shell = ShellOpenLog();
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].file, serverBase + L"/pwd/");
    EXPECT_EQ(shell[0].verb, L"Open");
    EXPECT_EQ(welcomeRect.Width(), 600);
    EXPECT_EQ(welcomeRect.Height(), 650);
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_FALSE(static_cast<bool>(ui::Seams().openWebPage));
    EXPECT_FALSE(static_cast<bool>(ui::Seams().openSignUp));
}

}  // namespace
