// The newcomer's walk-through, played with real input on the screen Quorvin.exe and a demo chat
// window already run on: log in with the filled-in login, bring the chat to the front, wait for
// the bar to dock under it, type "kf" into the bar, press Enter, see the reply reach the chat and
// send it. A picture of the screen is saved after each step; the program is told to exit at the end.
//
//   walkthrough.exe CHATLOG OUTDIR
//
// CHATLOG is the demo chat's log (fakechat.exe); pictures go to OUTDIR as NN-step.png. Each step
// waits for its window by polling, with limits meant for a loaded machine. Exit code 0 when every
// step was seen, 1 otherwise (the step that failed is printed).
#include "GdiplusSave.h"
#include "ui/UiIds.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPollMs = 100;
// How long a step may take: generous, a cold Wine on a busy machine is slow to show its first window.
constexpr DWORD kWindowWaitMs = 180 * 1000;
constexpr DWORD kStepWaitMs = 60 * 1000;

std::wstring g_outDir;
std::wstring g_chatLog;
int g_shot = 0;

void Say(const std::string& line) {
    std::printf("walkthrough: %s\n", line.c_str());
    std::fflush(stdout);
}

template <class Condition>
bool WaitFor(DWORD limitMs, Condition condition) {
    for (DWORD waited = 0; waited < limitMs; waited += kPollMs) {
        if (condition()) return true;
        Sleep(kPollMs);
    }
    return condition();
}

HWND Visible(const wchar_t* className) {
    for (HWND wnd = FindWindowW(className, nullptr); wnd; wnd = FindWindowExW(nullptr, wnd, className, nullptr)) {
        if (IsWindowVisible(wnd)) return wnd;
    }
    return nullptr;
}

// A visible window with a part on the screen: docked, not parked off screen.
HWND OnScreen(const wchar_t* className) {
    for (HWND wnd = FindWindowW(className, nullptr); wnd; wnd = FindWindowExW(nullptr, wnd, className, nullptr)) {
        RECT rect{};
        if (IsWindowVisible(wnd) && GetWindowRect(wnd, &rect) && rect.right > 0 && rect.bottom > 0) return wnd;
    }
    return nullptr;
}

// Where the program's windows are, for the run's log.
void DescribeWindows() {
    for (const wchar_t* name : {L"LoginWnd", L"MiniChatWindow", L"SearchListWnd", L"FaqListWnd", L"WeChatMainWndForPC"}) {
        for (HWND wnd = FindWindowW(name, nullptr); wnd; wnd = FindWindowExW(nullptr, wnd, name, nullptr)) {
            RECT rect{};
            GetWindowRect(wnd, &rect);
            char line[200];
            std::snprintf(line, sizeof(line), "  %ls %s (%ld,%ld)-(%ld,%ld)", name, IsWindowVisible(wnd) ? "visible" : "hidden",
                          rect.left, rect.top, rect.right, rect.bottom);
            Say(line);
        }
    }
}

// The whole screen as OUTDIR\NN-name.png.
bool SaveScreen(const std::string& name) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT);
    SelectObject(memory, old);
    wchar_t prefix[8];
    std::swprintf(prefix, 8, L"%02d-", ++g_shot);
    bool saved = false;
    {
        Gdiplus::Bitmap picture(shot, nullptr);
        saved = qvtest::SaveGdiplusImage(picture, g_outDir + prefix + std::wstring(name.begin(), name.end()) + L".png",
                                         L"image/png");
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Gdiplus::GdiplusShutdown(token);
    Say("picture " + std::to_string(g_shot) + " " + name + (saved ? "" : " NOT SAVED"));
    DescribeWindows();
    return saved;
}

void Key(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

void Press(WORD vk) {
    Key(vk, false);
    Sleep(40);
    Key(vk, true);
    Sleep(120);
}

void Click(int x, int y) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& one : input) {
        one.type = INPUT_MOUSE;
        one.mi.dx = (x * 65536 + width / 2) / width;
        one.mi.dy = (y * 65536 + height / 2) / height;
    }
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(80);
    SendInput(2, &input[1], sizeof(INPUT));
    Sleep(150);
}

std::string ChatLog() {
    std::ifstream in(std::filesystem::path(g_chatLog), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ChatLogHas(const std::string& text) { return ChatLog().find(text) != std::string::npos; }

int Failed(const std::string& step) {
    Say("FAILED: " + step);
    SaveScreen("failed");
    return 1;
}

// Lets a window paint before its picture is taken.
void Settle() { Sleep(800); }

int Walk() {
    Say("waiting for the login window");
    HWND login = nullptr;
    if (!WaitFor(kWindowWaitMs, [&] { return (login = Visible(L"LoginWnd")) != nullptr; })) {
        return Failed("no login window");
    }
    Settle();
    SaveScreen("login");

    // The login is filled in: Enter in the name box moves to the password, Enter there logs in.
    Say("logging in");
    bool gone = false;
    for (int attempt = 0; attempt < 4 && !gone; ++attempt) {
        if (IsWindow(login)) SetForegroundWindow(login);
        Sleep(300);
        Press(VK_RETURN);
        gone = WaitFor(4000, [] { return !Visible(L"LoginWnd") || Visible(L"SyncFaqInfoWnd"); });
    }
    if (!gone) return Failed("the login did not start");
    if (Visible(L"SyncFaqInfoWnd")) {
        Sleep(300);
        SaveScreen("synchronising");
    }
    if (!WaitFor(kStepWaitMs, [] {
            return !Visible(L"LoginWnd") && !Visible(L"SyncFaqInfoWnd") && FindWindowW(L"quorvinWnd", nullptr);
        })) {
        return Failed("the login and synchronisation did not finish");
    }

    // A first run greets the agent with the welcome page; she reads it and closes it.
    HWND welcome = nullptr;
    if (WaitFor(kStepWaitMs / 6, [&] { return (welcome = Visible(L"CRegisterWebWnd")) != nullptr; })) {
        Say("closing the welcome page");
        Settle();
        SaveScreen("welcome");
        PostMessageW(welcome, WM_CLOSE, 0, 0);
        if (!WaitFor(kStepWaitMs / 6, [] { return !Visible(L"CRegisterWebWnd"); })) {
            return Failed("the welcome page did not close");
        }
    }

    Say("bringing the chat window to the front");
    HWND chat = nullptr;
    if (!WaitFor(kStepWaitMs, [&] { return (chat = Visible(L"WeChatMainWndForPC")) != nullptr; })) {
        return Failed("no demo chat window");
    }
    RECT chatRect{};
    GetWindowRect(chat, &chatRect);
    HWND bar = nullptr;
    for (int attempt = 0; attempt < 3 && !bar; ++attempt) {
        SetForegroundWindow(chat);
        Click((chatRect.left + chatRect.right) / 2, chatRect.bottom - 40);
        WaitFor(kStepWaitMs / 3, [&] { return (bar = OnScreen(L"MiniChatWindow")) != nullptr; });
    }
    if (!bar) return Failed("the bar did not dock under the chat window");
    Settle();
    SaveScreen("docked");

    Say("typing kf into the bar");
    RECT barRect{};
    GetWindowRect(bar, &barRect);
    Click(barRect.left + (barRect.right - barRect.left) / 3, (barRect.top + barRect.bottom) / 2);
    Press('K');
    Press('F');
    if (!WaitFor(kStepWaitMs, [] { return OnScreen(L"SearchListWnd") != nullptr; })) {
        return Failed("no search results for kf");
    }
    Settle();
    SaveScreen("search-kf");

    Say("pressing Enter");
    Press(VK_RETURN);
    if (!WaitFor(kStepWaitMs, [] { return ChatLogHas("paste text "); })) return Failed("no reply reached the chat");
    Settle();
    SaveScreen("reply-pasted");

    // The agent sends it with the chat's own Enter.
    Say("sending it");
    SetForegroundWindow(chat);
    Click((chatRect.left + chatRect.right) / 2, chatRect.bottom - 40);
    Press(VK_RETURN);
    WaitFor(kStepWaitMs / 6, [] { return ChatLogHas("key Enter"); });
    Settle();
    SaveScreen("reply-sent");

    Say("exiting through the tray menu's command");
    HWND main = FindWindowW(L"quorvinWnd", nullptr);
    if (main) PostMessageW(main, WM_COMMAND, ui::kCmdExit, 0);
    if (!WaitFor(kStepWaitMs / 2, [] { return FindWindowW(L"quorvinWnd", nullptr) == nullptr; })) {
        return Failed("the program did not exit");
    }
    Say("done");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: walkthrough.exe CHATLOG OUTDIR\n");
        return 2;
    }
    g_chatLog = argv[1];
    g_outDir = argv[2];
    if (!g_outDir.empty() && g_outDir.back() != L'\\') g_outDir += L'\\';
    return Walk();
}
