// The settings and shortcut replies windows in real windows under Wine, with the skins of the source
// tree and a small knowledge base: every text fits its control, nothing lies outside the window, and
// a picture of each is saved to QV_RESULTS (or beside the test) for people to look at.
#include "GdiplusSave.h"

#include "app/AppContext.h"
#include "app/DataLayer.h"
#include "store/FaqRepository.h"
#include "support/FaqDbFixture.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "ui/CSettingWnd.h"
#include "ui/CShortCutWnd.h"
#include "uikit/Container.h"
#include "uikit/Tree.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring ResultsDir() {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"QV_RESULTS", buffer, MAX_PATH * 2);
    std::wstring dir = length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}

// The source tree as Wine's drive Z: shows it.
std::wstring SourceTree() {
    std::wstring path = L"Z:" + FromUtf8(QV_SOURCE_DIR) + L"/";
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

bool SavePicture(HWND wnd, const std::wstring& path) {
    RECT rect;
    GetWindowRect(wnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    SelectObject(memory, old);
    bool ok;
    {
        Gdiplus::Bitmap picture(shot, nullptr);
        ok = qvtest::SaveGdiplusImage(picture, path, L"image/png");
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

// Every shown control whose text (with its padding) is wider than the control and not cut with
// "...", or that reaches outside the window's client area.
void CollectClipped(uikit::SkinWindow& window, const uikit::Control& control, const RECT& client,
                    std::vector<std::string>& clipped) {
    if (!control.IsVisible()) return;
    const uikit::Rect& rect = control.GetRect();
    const std::string name = ToUtf8(control.Name().empty() ? control.Text() : control.Name());
    if (rect.right > client.right || rect.bottom > client.bottom || rect.left < 0 || rect.top < 0) {
        clipped.push_back(name + " lies outside the window");
    }
    // Texts that end in "..." when cut are meant to fit any width.
    const bool cutsItself = (control.TextStyleFlags() & uikit::kTextEndEllipsis) != 0;
    if (!control.Text().empty() && !cutsItself && !dynamic_cast<const uikit::Container*>(&control)) {
        const int needed = window.Host().MeasureText(control.Text(), control.Font()).cx + control.TextPadding().left +
                           control.TextPadding().right;
        if (needed > rect.right - rect.left) {
            clipped.push_back(name + " needs " + std::to_string(needed) + " px, has " + std::to_string(rect.right - rect.left));
        }
    }
    if (auto* container = dynamic_cast<const uikit::Container*>(&control)) {
        for (int i = 0; i < container->Count(); ++i) CollectClipped(window, *container->ItemAt(i), client, clipped);
    }
}

class SettingsWindowsWineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Gdiplus::GdiplusStartup(&s_gdiplus, &s_input, nullptr); }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(s_gdiplus); }

    void SetUp() override {
        uikit::SkinWindow::SetResourceRoot(SourceTree());
        qvtest::MakeFaqDb(m_dir);
        m_app.m_programDir = FromUtf8(m_dir.Path());
        InitializeDataLayer(m_app);
        m_app.m_login.userName = L"alice@acme";
        m_app.m_login.loggedIn = true;
        m_app.SplitLoginName();
        FaqRepository& repository = m_app.m_repository;
        CategoryValues category;
        category.name = L"售后服务";
        const int afterSales = repository.AddCategory(category)->id;
        category.type = kPublicType;
        category.name = L"公司介绍";
        const int company = repository.AddCategory(category)->id;
        const wchar_t* const replies[] = {L"退货请在订单页点申请售后，我们会在一个工作日内处理。", L"七天无理由退货，请保持包装完好。",
                                          L"发票随货寄出。", L"亲，您好，客服小周为您服务，请问有什么可以帮您？"};
        std::vector<int> ids;
        for (const wchar_t* text : replies) {
            AnswerValues answer;
            answer.parentId = afterSales;
            answer.name = text;
            ids.push_back(repository.AddAnswer(answer)->id);
        }
        AnswerValues address;
        address.parentId = company;
        address.type = kPublicType;
        address.name = L"公司地址：上海市浦东新区一号。";
        repository.AddAnswer(address);
        repository.SetShortcutAnswers({ids[0], ids[2]});
    }

    // Shows the window, checks what is clipped and saves its picture.
    void Look(uikit::SkinWindow& window, const std::wstring& picture) {
        ShowWindow(reinterpret_cast<HWND>(window.GetHWND()), SW_SHOW);
        Pump(800);
        window.Host().EnsureLayout();
        RECT client;
        GetClientRect(reinterpret_cast<HWND>(window.GetHWND()), &client);
        std::vector<std::string> clipped;
        CollectClipped(window, *window.Host().Root(), client, clipped);
        for (const std::string& what : clipped) ADD_FAILURE() << ToUtf8(picture) << ": " << what;
        EXPECT_TRUE(SavePicture(reinterpret_cast<HWND>(window.GetHWND()), ResultsDir() + picture));
    }

    static inline ULONG_PTR s_gdiplus = 0;
    static inline Gdiplus::GdiplusStartupInput s_input;
    qvtest::TempDir m_dir;
    CAppContext m_app;
};

TEST_F(SettingsWindowsWineTest, SettingsWindowShowsEveryControlUnclipped) {
    CSettingWnd window(m_app);
    ASSERT_NE(window.Create(platform::kNoWindow, L"", CSettingWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(window.SkinError());
    window.CenterWindow();
    Look(window, L"settings.png");
    window.Close(2);
    Pump(200);
}

TEST_F(SettingsWindowsWineTest, ShortcutRepliesWindowShowsTheOpenTreeUnclipped) {
    CShortCutWnd window(m_app);
    ASSERT_NE(window.Create(platform::kNoWindow, L"", CShortCutWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(window.SkinError());
    window.CenterWindow();
    for (uikit::TreeNode* node : window.Tree()->AllNodes()) node->SetExpanded(true);
    Look(window, L"shortcut-replies.png");
    window.Close(2);
    Pump(200);
}

}  // namespace
