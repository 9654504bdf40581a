// Quorvin.exe as an agent starts it: the installed program folder (its path given in QV_DIST), a
// real process, real windows. Pictures of the screen go to QV_RESULTS for people to look at.
#include "GdiplusSave.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Generous limits for a loaded machine; the program normally shows its login window within seconds.
constexpr int kPolls = 600;
constexpr DWORD kPollMs = 50;

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
}

std::wstring WithSlash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

// One run of the program from the installed folder; ended when the object goes if still running.
class Program {
public:
    Program() {
        const std::wstring dir = WithSlash(Env(L"QV_DIST"));
        std::wstring command = L"\"" + dir + L"Quorvin.exe\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        m_started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &startup, &m_info) != FALSE;
    }
    ~Program() {
        if (!m_started) return;
        if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_info.hProcess, 1);
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_started; }

    // The visible top-level window of this process with the window class `className`.
    HWND Window(const wchar_t* className) const {
        for (HWND wnd = FindWindowW(className, nullptr); wnd; wnd = FindWindowExW(nullptr, wnd, className, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(wnd, &pid);
            if (pid == m_info.dwProcessId && IsWindowVisible(wnd)) return wnd;
        }
        return nullptr;
    }

    HWND WaitForWindow(const wchar_t* className) const {
        for (int poll = 0; poll < kPolls; ++poll) {
            if (HWND wnd = Window(className)) return wnd;
            if (Ended()) return nullptr;
            Sleep(kPollMs);
        }
        return nullptr;
    }

    bool Ended() const { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0; }

    // True with the exit code once the process ended within the limit.
    bool WaitForEnd(DWORD& exitCode) const {
        if (WaitForSingleObject(m_info.hProcess, kPolls * kPollMs) != WAIT_OBJECT_0) return false;
        return GetExitCodeProcess(m_info.hProcess, &exitCode) != FALSE;
    }

private:
    PROCESS_INFORMATION m_info{};
    bool m_started = false;
};

// The whole virtual screen as a PNG picture named `name` in QV_RESULTS.
bool SaveScreen(const std::wstring& name) {
    const std::wstring results = Env(L"QV_RESULTS");
    if (results.empty()) return false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY | CAPTUREBLT);
    SelectObject(memory, old);
    bool saved = false;
    {
        Gdiplus::Bitmap picture(shot, nullptr);
        saved = qvtest::SaveGdiplusImage(picture, WithSlash(results) + name, L"image/png");
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

TEST(QuorvinStart, TheLoginWindowAppearsAndClosingItEndsTheProgram) {
    Program program;
    ASSERT_TRUE(program.Started()) << "Quorvin.exe did not start from QV_DIST";
    HWND login = program.WaitForWindow(L"LoginWnd");
    ASSERT_NE(login, nullptr) << "no visible LoginWnd window";
    RECT rect{};
    GetWindowRect(login, &rect);
    EXPECT_GT(rect.right - rect.left, 100);
    EXPECT_GT(rect.bottom - rect.top, 100);
    // Centred on the screen, as the program places it.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    EXPECT_LE(std::abs((rect.left + rect.right) / 2 - screenWidth / 2), 2);
    Sleep(500);  // the first paint
    EXPECT_TRUE(SaveScreen(L"e2e-start-login.png"));

    // Closing the login window without logging in ends the program, without a main window.
    PostMessageW(login, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(program.WaitForEnd(exitCode)) << "the program did not end after its login window closed";
    EXPECT_EQ(exitCode, 0u);
}

TEST(QuorvinStart, ASecondInstanceEndsSilently) {
    Program first;
    ASSERT_TRUE(first.Started());
    HWND login = first.WaitForWindow(L"LoginWnd");
    ASSERT_NE(login, nullptr);
    Program second;
    ASSERT_TRUE(second.Started());
    DWORD exitCode = 1;
    ASSERT_TRUE(second.WaitForEnd(exitCode)) << "the second instance kept running";
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(IsWindow(login)) << "the first instance's login window went away";
    PostMessageW(login, WM_CLOSE, 0, 0);
    EXPECT_TRUE(first.WaitForEnd(exitCode));
}

}  // namespace
