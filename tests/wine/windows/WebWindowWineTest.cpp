// The web page window on Windows where the system has no browser engine (the Windows test run
// switches Wine's HTML engine off): it neither crashes nor hangs, hands the page to the system's
// browser and says so, its script methods answer through COM as a page would call them, and it
// closes as always. A picture of it goes to QV_RESULTS for people to look at.
#include "GdiplusSave.h"

#include "app/AppContext.h"
#include "platform/Window.h"
#include "platform/win32/Win32ScriptExternal.h"
#include "ui/CRegisterWebWnd.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
}

// The source tree as Wine sees it (its Z: drive is the Unix root), for the skins.
std::wstring SourceRoot() {
    std::wstring root = L"Z:";
    for (const char c : std::string(QV_SOURCE_DIR)) root += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return root + L"\\";
}

// The window as the screen shows it, as a PNG picture in QV_RESULTS; false without QV_RESULTS.
bool SavePicture(HWND wnd, const std::wstring& name) {
    const std::wstring results = Env(L"QV_RESULTS");
    if (results.empty()) return false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    const bool saved = qvtest::SaveWindowPicture(wnd, results + L"\\" + name);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

// Handles the window's waiting messages until it has painted.
void LetItPaint(HWND wnd) {
    UpdateWindow(wnd);
    MSG msg;
    for (int round = 0; round < 20; ++round) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(25);
    }
}

VARIANT Text(const wchar_t* text) {
    VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(text);
    return v;
}

VARIANT Integer(LONG value) {
    VARIANT v;
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// A page's call external.Name(first, second) as a script engine makes it: the id of the name, then
// the call with the arguments last first.
HRESULT PageCalls(IDispatch& external, const wchar_t* name, VARIANT first, VARIANT second) {
    std::wstring member(name);
    LPOLESTR names[] = {&member[0]};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT found = external.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    VARIANT args[2] = {second, first};
    HRESULT called = found;
    if (SUCCEEDED(found)) {
        DISPPARAMS params{args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        called = external.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
    }
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    return called;
}

TEST(WebWindowWine, WithoutABrowserEngineThePageGoesToTheBrowserAndTheWindowStillWorks) {
    uikit::SkinWindow::SetResourceRoot(SourceRoot());
    CAppContext app;
    CRegisterWebWnd wnd(app);
    wnd.SetUrl(L"http://127.0.0.1:9/user/showCreateCompany/");
    wnd.SetCaption(L"用户注册");
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", CRegisterWebWnd::kWindowStyle, 0), platform::kNoWindow)
        << "skin: " << std::string(wnd.SkinError().begin(), wnd.SkinError().end());
    wnd.CenterWindow();
    HWND hwnd = reinterpret_cast<HWND>(wnd.GetHWND());
    EXPECT_TRUE(wnd.OpenedOutside());
    ASSERT_NE(wnd.FindControl(L"outside"), nullptr);
    EXPECT_TRUE(wnd.FindControl(L"outside")->IsShown());
    EXPECT_FALSE(wnd.FindControl(L"loading")->IsShown());
    const std::wstring tip = wnd.Find<uikit::Label>(L"outsidetip")->Text();
    EXPECT_TRUE(tip == L"本机没有可用的网页组件，页面已在浏览器中打开。" ||
                tip == L"本机没有可用的网页组件，也未能打开浏览器，请在浏览器中访问下面的地址。");
    EXPECT_EQ(wnd.Find<uikit::Edit>(L"outsideurl")->Text(), L"http://127.0.0.1:9/user/showCreateCompany/");

    // The page's methods through COM, as the page would reach them as its external object.
    platform::win32::ExternalDispatch* external = platform::win32::ExternalDispatch::Create();
    external->SetTarget(&wnd.ScriptObject());
    EXPECT_EQ(PageCalls(*external, L"resizedialog", Integer(550), Text(L"550")), S_OK);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 550);
    EXPECT_EQ(rect.bottom - rect.top, 550);
    EXPECT_EQ(PageCalls(*external, L"Nothing", Integer(1), Integer(2)), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(PageCalls(*external, L"OnClose", Integer(1), Integer(2)), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(PageCalls(*external, L"ResizeDialog", Text(L"wide"), Integer(2)), DISP_E_TYPEMISMATCH);

    LetItPaint(hwnd);
    EXPECT_TRUE(SavePicture(hwnd, L"web-no-engine.png")) << "QV_RESULTS names no folder the picture can go to";

    EXPECT_EQ(PageCalls(*external, L"StartLogin", Text(L"bob@acme"), Text(L"密码")), S_OK);
    EXPECT_EQ(wnd.ShowModal(), 1);
    EXPECT_EQ(wnd.UserName(), L"bob@acme");
    EXPECT_EQ(wnd.Password(), L"密码");
    external->SetTarget(nullptr);
    external->Release();
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
