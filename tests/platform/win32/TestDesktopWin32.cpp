// Desktop control for the platform tests on Windows: real windows of this test program stand in for
// other programs' windows, and scripted actions run from a message-only window's timer, which the
// system delivers only when no posted message is waiting.
#include "TestDesktopWin32.h"

#include "platform/Message.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"

#include <windows.h>

#include <deque>

namespace platformtest {
namespace {

using platform::NativeWnd;

struct Action {
    std::string description;
    std::wstring windowClass;  // empty: runs whenever the loop is idle
    std::function<void(NativeWnd)> run;
};

std::deque<Action> g_actions;
HWND g_runner = nullptr;
constexpr UINT_PTR kRunnerTimer = 1;
constexpr UINT kRunnerPeriodMs = 10;

NativeWnd VisibleWindowOfClass(const std::wstring& className) {
    for (NativeWnd wnd : platform::TopLevelWindows()) {
        if (!platform::IsWindowVisible(wnd)) continue;
        if (CompareStringOrdinal(platform::WindowClassName(wnd).c_str(), -1, className.c_str(), -1, TRUE) == CSTR_EQUAL) {
            return wnd;
        }
    }
    return platform::kNoWindow;
}

LRESULT CALLBACK RunnerProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || wParam != kRunnerTimer) return DefWindowProcW(wnd, message, wParam, lParam);
    if (g_actions.empty()) return 0;
    NativeWnd target = platform::kNoWindow;
    if (!g_actions.front().windowClass.empty()) {
        target = VisibleWindowOfClass(g_actions.front().windowClass);
        if (!target) return 0;
    }
    Action action = std::move(g_actions.front());
    g_actions.pop_front();
    action.run(target);
    return 0;
}

void EnsureRunner() {
    if (g_runner) return;
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RunnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvTestActionRunner";
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered) return;
    g_runner = CreateWindowExW(0, L"QvTestActionRunner", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (g_runner) ::SetTimer(g_runner, kRunnerTimer, kRunnerPeriodMs, nullptr);
}

BOOL CALLBACK CollectOwnWindow(HWND wnd, LPARAM param) {
    // Only windows of this program's classes: the system's own windows of the thread stay.
    if (reinterpret_cast<HMODULE>(GetClassLongPtrW(wnd, GCLP_HMODULE)) == GetModuleHandleW(nullptr)) {
        reinterpret_cast<std::deque<HWND>*>(param)->push_back(wnd);
    }
    return TRUE;
}

}  // namespace

void Win32Desktop::Reset() {
    g_actions.clear();
    if (g_runner) {
        DestroyWindow(g_runner);
        g_runner = nullptr;
    }
    std::deque<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectOwnWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND wnd : windows) {
        if (IsWindow(wnd)) DestroyWindow(wnd);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    BYTE keys[256] = {};
    SetKeyboardState(keys);
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

NativeWnd Win32Desktop::AddForeignWindow(const std::wstring& className, const std::wstring& title,
                                         const platform::Rect& rect, NativeWnd parent, std::uint32_t style) {
    platform::WindowSpec spec;
    spec.className = className;
    spec.title = title;
    spec.rect = rect;
    spec.parent = parent;
    // Created hidden and then shown without activation: another program's new window does not take
    // the foreground from the program under test. A top-level window without a caption is a pop-up,
    // since the system gives every overlapped window a caption and frame.
    spec.style = (style | (parent ? platform::kWsChild : 0u)) & ~platform::kWsVisible;
    if (!parent && !(style & platform::kWsCaption)) spec.style |= platform::kWsPopup;
    NativeWnd wnd = platform::CreateNativeWindow(spec);
    if (!wnd) return wnd;
    // A new child stays at the bottom of its siblings, where the system put it.
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | ((style & platform::kWsVisible) ? SWP_SHOWWINDOW : 0u) |
                 (parent ? SWP_NOZORDER : 0u);
    ::SetWindowPos(reinterpret_cast<HWND>(wnd), HWND_TOP, 0, 0, 0, 0, flags);
    return wnd;
}

void Win32Desktop::SetForeground(NativeWnd wnd) { platform::SetForegroundWindow(wnd); }

void Win32Desktop::AdvanceClock(std::uint32_t ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        platform::PumpPendingMessages();
        const DWORD passed = GetTickCount() - start;
        if (passed >= ms) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
    }
}

bool Win32Desktop::RunPosted() { return platform::PumpPendingMessages(); }

void Win32Desktop::WhenIdle(const std::string& description, const std::function<void()>& action) {
    EnsureRunner();
    g_actions.push_back({description, std::wstring(), [action](NativeWnd) { action(); }});
}

void Win32Desktop::WhenWindowAppears(const std::wstring& className, const std::string& description,
                                     const std::function<void(NativeWnd)>& action) {
    EnsureRunner();
    g_actions.push_back({description, className, action});
}

std::size_t Win32Desktop::PendingActions() { return g_actions.size(); }

}  // namespace platformtest
