// The synchronisation windows and the single-request window in real windows under Wine, with the
// skins of the source tree, against a server that takes the connection and never answers (so that
// each window can be seen at work): every text fits, nothing lies outside the window, a picture of
// each is saved, and each window closes by itself once the server has gone.
// Before any header that brings windows.h in.
#include <winsock2.h>

#include "windows/WindowLook.h"

#include "app/AppContext.h"
#include "app/DataLayer.h"
#include "platform/Window.h"
#include "store/FaqRepository.h"
#include "support/FaqDbFixture.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "ui/CSyncFaqInfoWnd.h"
#include "ui/SyncHttpWnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Style for the sync and request windows: a visible popup with caption and system menu that clips
// its children and siblings.
constexpr std::uint32_t kDialogStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                       platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;

// A loopback port that accepts connections (the system's backlog does) and never answers; closing
// it resets them.
class SilentServer {
public:
    // Binds to port 0 on loopback (the zeroed address), so the system picks a free port, which
    // getsockname then reads back into m_port. On any failure the test fails, m_port stays 0 and
    // BaseUrl names port 0.
    SilentServer() {
        WSADATA data;
        // Each instance starts Winsock and its destructor cleans it up, so nested instances, such
        // as the fixture's server and one made inside a test, keep their own counts.
        WSAStartup(MAKEWORD(2, 2), &data);
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Used both as the bind length and as getsockname's in/out length.
        int length = sizeof(address);
        if (m_socket == INVALID_SOCKET || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 16) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no listening socket on loopback";
            return;
        }
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        // The socket closes while Winsock is still started; only then comes WSACleanup.
        Close();
        WSACleanup();
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // Safe to call twice: ServerGoes closes the socket first, and the destructor calls Close again
    // on INVALID_SOCKET.
    void Close() {
        if (m_socket != INVALID_SOCKET) closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
    int m_port = 0;
};

class SyncWindowsWineTest : public ::testing::Test {
protected:
    // GDI+ starts once for the whole suite, because LookAt saves pictures with it.
    static void SetUpTestSuite() { Gdiplus::GdiplusStartup(&s_gdiplus, &s_input, nullptr); }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(s_gdiplus); }

    void SetUp() override {
        uikit::SkinWindow::SetResourceRoot(qvtest::SourceTree());
        // Points QUORVIN_SERVER_URL at this test's silent server before the app context, the data
        // layer and any window are made.
        _putenv_s("QUORVIN_SERVER_URL", m_server.BaseUrl().c_str());
        qvtest::MakeFaqDb(m_dir);
        m_app = std::make_unique<CAppContext>();
        m_app->m_programDir = FromUtf8(m_dir.Path());
        // The database from MakeFaqDb and the program folder must both be set before the data
        // layer starts.
        InitializeDataLayer(*m_app);
        FaqRepository& repository = m_app->m_repository;
        // Private categories keep the default type; the third is long enough to need more than one
        // line.
        const wchar_t* const privateNames[] = {L"常用话术", L"售后服务", L"一个名字很长很长的分类，长到一行放不下的时候会怎样"};
        for (const wchar_t* name : privateNames) {
            CategoryValues category;
            category.name = name;
            repository.AddCategory(category);
        }
        for (const wchar_t* name : {L"公司介绍", L"物流查询", L"活动规则"}) {
            CategoryValues category;
            category.type = kPublicType;
            category.name = name;
            repository.AddCategory(category);
        }
        m_app->m_login.userName = L"admin@acme";
        m_app->m_login.loggedIn = true;
        m_app->m_login.admin = true;
        // Called after userName is set, since it splits that login name.
        m_app->SplitLoginName();
    }
    // An empty value removes the variable, so no later test sees this server.
    void TearDown() override { _putenv_s("QUORVIN_SERVER_URL", ""); }

    // The server goes; the window's request fails and the window closes by itself.
    static void ServerGoes(SilentServer& server, uikit::SkinWindow& window) {
        // The handle is taken before the server closes; the window then has up to 60 seconds to
        // destroy itself.
        const HWND wnd = reinterpret_cast<HWND>(window.GetHWND());
        server.Close();
        EXPECT_TRUE(qvtest::PumpUntil(60000, [wnd] { return !IsWindow(wnd); }));
    }

    static void ClickAt(uikit::SkinWindow& window, const uikit::Control& control) {
        const uikit::Rect& r = control.GetRect();
        // The centre of the control's rect; a rect of (10,20)-(110,50) gives (60,35).
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        const HWND wnd = reinterpret_cast<HWND>(window.GetHWND());
        // A move, then press and release, all sent synchronously so the click is handled before
        // ClickAt returns.
        SendMessageW(wnd, WM_MOUSEMOVE, 0, at);
        SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(wnd, WM_LBUTTONUP, 0, at);
    }

    static inline ULONG_PTR s_gdiplus = 0;
    static inline Gdiplus::GdiplusStartupInput s_input;
    SilentServer m_server;
    qvtest::TempDir m_dir;
    std::unique_ptr<CAppContext> m_app;
};

TEST_F(SyncWindowsWineTest, FirstUploadListsTheCategoriesThenRuns) {
    CSyncFaqInfoWnd window(*m_app, true);
    ASSERT_NE(window.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow) << ToUtf8(window.SkinError());
    window.CenterWindow();
    qvtest::LookAt(window, L"sync-first-upload.png");
    ASSERT_NE(window.FindControl(L"publicCate"), nullptr);
    // Ticks the public categories before pressing upload; the disabled button shows the upload has
    // started.
    ClickAt(window, *window.FindControl(L"publicCate"));
    ClickAt(window, *window.FindControl(L"uploadbtn"));
    EXPECT_FALSE(window.FindControl(L"uploadbtn")->IsEnabled());
    qvtest::LookAt(window, L"sync-first-upload-running.png");
    ServerGoes(m_server, window);
}

TEST_F(SyncWindowsWineTest, SynchronisationShowsItsSteps) {
    CSyncFaqInfoWnd window(*m_app, false);
    // Set before Create, while the window is still being configured.
    window.SetForceDownload(true);
    ASSERT_NE(window.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow) << ToUtf8(window.SkinError());
    window.CenterWindow();
    qvtest::LookAt(window, L"sync.png");
    ServerGoes(m_server, window);
}

TEST_F(SyncWindowsWineTest, SingleRequestShowsLoadingOrItsBar) {
    // A 4096-byte file for the upload case to send.
    m_dir.Write("picture.png", std::string(4096, 'p'));
    for (const bool upload : {false, true}) {
        // Each round has its own server, so closing it leaves the fixture's m_server and the next
        // round untouched.
        SilentServer server;
        SyncHttpWnd window;
        window.SetAddress(server.BaseUrl() + (upload ? "/img" : "/answer/list"));
        if (upload) window.SetFile("image", FromUtf8(m_dir.Path() + "/picture.png"));
        ASSERT_NE(window.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow)
            << ToUtf8(window.SkinError());
        window.CenterWindow();
        qvtest::LookAt(window, upload ? L"sync-http-upload.png" : L"sync-http.png");
        ServerGoes(server, window);
        // The server never answered, so no reply text arrives.
        EXPECT_TRUE(window.Reply().empty());
    }
}

}  // namespace
