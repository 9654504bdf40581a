// Windows, messages, timers and message loops over the real API: one shared window procedure hands
// every message of a window created here to the handler given at creation.
#include "platform/Window.h"

#include "platform/Message.h"
#include "platform/MessageLoop.h"
#include "platform/Timer.h"

#include <windows.h>

#include <cwctype>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

namespace platform {
namespace {

HWND H(NativeWnd wnd) { return reinterpret_cast<HWND>(wnd); }
NativeWnd N(HWND wnd) { return reinterpret_cast<NativeWnd>(wnd); }

std::wstring Lower(std::wstring text) {
    for (auto& ch : text) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return text;
}

// The handlers of the windows created here; a window may be created and destroyed on any thread.
struct Handlers {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<WindowProc>> byWindow;
    std::set<std::wstring> classes;  // lower-case names registered by this backend
};

Handlers& Table() {
    static Handlers* table = new Handlers;  // never destroyed: windows may outlive static destruction
    return *table;
}

// The handler of the window being created on this thread, until its first message claims it.
thread_local std::shared_ptr<WindowProc> t_creating;

std::shared_ptr<WindowProc> HandlerOf(HWND wnd) {
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.byWindow.find(wnd);
    return it == table.byWindow.end() ? nullptr : it->second;
}

LRESULT CALLBACK SharedWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (t_creating) {
        auto& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        table.byWindow[wnd] = std::move(t_creating);
        t_creating.reset();
    }
    // The handler's first message is kWmCreate: the system's earlier creation messages
    // (minimum size, non-client creation and size) keep their default answers.
    if (message == WM_GETMINMAXINFO || message == WM_NCCREATE || message == WM_NCCALCSIZE) {
        if (GetPropW(wnd, L"QvCreated") == nullptr) return DefWindowProcW(wnd, message, wParam, lParam);
    }
    if (message == WM_CREATE) SetPropW(wnd, L"QvCreated", reinterpret_cast<HANDLE>(1));
    std::shared_ptr<WindowProc> proc = HandlerOf(wnd);
    LRESULT result = 0;
    if (proc && *proc) {
        result = static_cast<LRESULT>((*proc)(N(wnd), message, wParam, lParam));
    } else {
        result = DefWindowProcW(wnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        RemovePropW(wnd, L"QvCreated");
        auto& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        table.byWindow.erase(wnd);
    }
    return result;
}

bool EnsureClass(const std::wstring& className) {
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const std::wstring key = Lower(className);
    if (table.classes.count(key)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = SharedWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    table.classes.insert(key);
    return true;
}

std::wstring ClassOf(HWND wnd) {
    wchar_t name[257] = {};
    int length = GetClassNameW(wnd, name, 257);
    return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }

HWND InsertAfterHandle(NativeWnd insertAfter) {
    if (insertAfter == kInsertTopmost) return HWND_TOPMOST;
    if (insertAfter == kInsertNoTopmost) return HWND_NOTOPMOST;
    if (insertAfter == kInsertBottom) return HWND_BOTTOM;
    if (insertAfter == kInsertTop) return HWND_TOP;
    return H(insertAfter);
}

BOOL CALLBACK CollectWindow(HWND wnd, LPARAM param) {
    reinterpret_cast<std::vector<NativeWnd>*>(param)->push_back(N(wnd));
    return TRUE;
}

}  // namespace

NativeWnd CreateNativeWindow(const WindowSpec& spec) {
    const bool child = (spec.style & kWsChild) != 0;
    if (child && !::IsWindow(H(spec.parent))) return kNoWindow;
    if (spec.parent && !::IsWindow(H(spec.parent))) return kNoWindow;
    if (!EnsureClass(spec.className)) return kNoWindow;
    t_creating = std::make_shared<WindowProc>(spec.proc);
    HWND wnd = CreateWindowExW(spec.exStyle, spec.className.c_str(), spec.title.c_str(), spec.style, spec.rect.left,
                               spec.rect.top, spec.rect.Width(), spec.rect.Height(), H(spec.parent), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    t_creating.reset();
    return N(wnd);
}

bool DestroyNativeWindow(NativeWnd wnd) { return ::IsWindow(H(wnd)) && DestroyWindow(H(wnd)) != FALSE; }

LResult DefaultWindowProc(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    return static_cast<LResult>(DefWindowProcW(H(wnd), message, wParam, lParam));
}

bool IsWindow(NativeWnd wnd) { return wnd != kNoWindow && ::IsWindow(H(wnd)) != FALSE; }

std::wstring WindowClassName(NativeWnd wnd) { return IsWindow(wnd) ? ClassOf(H(wnd)) : std::wstring(); }

std::wstring WindowTitle(NativeWnd wnd) {
    if (!IsWindow(wnd)) return std::wstring();
    int length = GetWindowTextLengthW(H(wnd));
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    length = GetWindowTextW(H(wnd), &title[0], length + 1);
    title.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return title;
}

bool SetWindowTitle(NativeWnd wnd, const std::wstring& title) {
    return IsWindow(wnd) && SetWindowTextW(H(wnd), title.c_str()) != FALSE;
}

std::uint32_t WindowStyle(NativeWnd wnd) {
    return IsWindow(wnd) ? static_cast<std::uint32_t>(GetWindowLongW(H(wnd), GWL_STYLE)) : 0;
}

std::uint32_t WindowExStyle(NativeWnd wnd) {
    return IsWindow(wnd) ? static_cast<std::uint32_t>(GetWindowLongW(H(wnd), GWL_EXSTYLE)) : 0;
}

bool SetWindowStyle(NativeWnd wnd, std::uint32_t style) {
    if (!IsWindow(wnd)) return false;
    SetWindowLongW(H(wnd), GWL_STYLE, static_cast<LONG>(style));
    return true;
}

bool SetWindowExStyle(NativeWnd wnd, std::uint32_t exStyle) {
    if (!IsWindow(wnd)) return false;
    const std::uint32_t old = WindowExStyle(wnd);
    // The topmost bit is the z-order band: only SetWindowPos moves a window between the bands.
    if ((old ^ exStyle) & kWsExTopmost) {
        ::SetWindowPos(H(wnd), (exStyle & kWsExTopmost) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetWindowLongW(H(wnd), GWL_EXSTYLE, static_cast<LONG>((exStyle & ~kWsExTopmost) | (WindowExStyle(wnd) & kWsExTopmost)));
    return true;
}

Rect WindowRect(NativeWnd wnd) {
    RECT rc{};
    if (!IsWindow(wnd) || !GetWindowRect(H(wnd), &rc)) return {};
    return {rc.left, rc.top, rc.right, rc.bottom};
}

Rect ClientRect(NativeWnd wnd) {
    RECT rc{};
    if (!IsWindow(wnd) || !GetClientRect(H(wnd), &rc)) return {};
    return {rc.left, rc.top, rc.right, rc.bottom};
}

Point ClientToScreen(NativeWnd wnd, Point pt) {
    POINT p{pt.x, pt.y};
    ::ClientToScreen(H(wnd), &p);
    return {p.x, p.y};
}

Point ScreenToClient(NativeWnd wnd, Point pt) {
    POINT p{pt.x, pt.y};
    ::ScreenToClient(H(wnd), &p);
    return {p.x, p.y};
}

NativeWnd ParentWindow(NativeWnd wnd) { return IsWindow(wnd) ? N(GetParent(H(wnd))) : kNoWindow; }

NativeWnd OwnerWindow(NativeWnd wnd) { return IsWindow(wnd) ? N(GetWindow(H(wnd), GW_OWNER)) : kNoWindow; }

std::vector<NativeWnd> ChildWindows(NativeWnd wnd) {
    std::vector<NativeWnd> children;
    if (!IsWindow(wnd)) return children;
    for (HWND child = GetWindow(H(wnd), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(N(child));
    }
    return children;
}

NativeWnd FindChildWindow(NativeWnd parent, NativeWnd after, const std::wstring& className) {
    // Without a parent FindWindowExW would search the top-level windows.
    if (!IsWindow(parent)) return kNoWindow;
    if (after && GetParent(H(after)) != H(parent)) return kNoWindow;
    return N(FindWindowExW(H(parent), H(after), className.c_str(), nullptr));
}

std::vector<NativeWnd> TopLevelWindows() {
    std::vector<NativeWnd> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

NativeWnd FindTopLevelWindow(const std::wstring& className, const std::wstring* title) {
    // FindWindowW compares titles without regard to case; the title must match exactly.
    for (NativeWnd wnd : TopLevelWindows()) {
        if (!EqualNoCase(ClassOf(H(wnd)), className)) continue;
        if (title && WindowTitle(wnd) != *title) continue;
        return wnd;
    }
    return kNoWindow;
}

NativeWnd WindowFromPoint(Point pt) { return N(::WindowFromPoint(POINT{pt.x, pt.y})); }

bool IsWindowVisible(NativeWnd wnd) { return IsWindow(wnd) && ::IsWindowVisible(H(wnd)) != FALSE; }

bool ShowNativeWindow(NativeWnd wnd, ShowCommand command) {
    if (!IsWindow(wnd)) return false;
    return ShowWindow(H(wnd), static_cast<int>(command)) != FALSE;
}

bool IsWindowEnabled(NativeWnd wnd) { return IsWindow(wnd) && ::IsWindowEnabled(H(wnd)) != FALSE; }

bool EnableWindow(NativeWnd wnd, bool enable) { return ::EnableWindow(H(wnd), enable ? TRUE : FALSE) != FALSE; }

bool SetWindowPos(NativeWnd wnd, NativeWnd insertAfter, int x, int y, int cx, int cy, std::uint32_t flags) {
    if (!IsWindow(wnd)) return false;
    const bool special = insertAfter == kInsertTop || insertAfter == kInsertBottom || insertAfter == kInsertTopmost ||
                         insertAfter == kInsertNoTopmost;
    if (!(flags & kSwpNoZOrder) && !special && !IsWindow(insertAfter)) return false;
    // Placed behind a window, a top-level window joins that window's band (topmost or not); some
    // systems leave the band alone, so the band is changed first.
    if (!(flags & kSwpNoZOrder) && !special && !(WindowStyle(wnd) & kWsChild)) {
        const bool topmost = (WindowExStyle(insertAfter) & kWsExTopmost) != 0;
        if (topmost != ((WindowExStyle(wnd) & kWsExTopmost) != 0)) {
            ::SetWindowPos(H(wnd), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    return ::SetWindowPos(H(wnd), InsertAfterHandle(insertAfter), x, y, cx, cy, flags) != FALSE;
}

bool MoveWindow(NativeWnd wnd, const Rect& rect) {
    return SetWindowPos(wnd, kNoWindow, rect.left, rect.top, rect.Width(), rect.Height(), kSwpNoZOrder | kSwpNoActivate);
}

bool BringWindowToTop(NativeWnd wnd) {
    if (!IsWindow(wnd)) return false;
    // A disabled window comes up without taking the foreground, which not every system ensures.
    if (!::IsWindowEnabled(H(wnd))) {
        return ::SetWindowPos(H(wnd), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
    }
    return ::BringWindowToTop(H(wnd)) != FALSE;
}

NativeWnd GetForegroundWindow() { return N(::GetForegroundWindow()); }

bool SetForegroundWindow(NativeWnd wnd) { return IsWindow(wnd) && ::SetForegroundWindow(H(wnd)) != FALSE; }

NativeWnd GetFocus() { return N(::GetFocus()); }

NativeWnd SetFocus(NativeWnd wnd) { return N(::SetFocus(H(wnd))); }

bool PostWindowMessage(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    return wnd != kNoWindow && PostMessageW(H(wnd), message, wParam, lParam) != FALSE;
}

LResult SendWindowMessage(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    if (!IsWindow(wnd)) return 0;
    return static_cast<LResult>(SendMessageW(H(wnd), message, wParam, lParam));
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

MessageId RegisterMessage(const std::wstring& name) {
    if (name.empty()) return 0;
    return RegisterWindowMessageW(name.c_str());
}

bool SetTimer(NativeWnd wnd, std::uintptr_t id, std::uint32_t elapseMs) {
    return IsWindow(wnd) && ::SetTimer(H(wnd), id, elapseMs, nullptr) != 0;
}

bool KillTimer(NativeWnd wnd, std::uintptr_t id) { return IsWindow(wnd) && ::KillTimer(H(wnd), id) != FALSE; }

void WaitMilliseconds(std::uint32_t ms) { Sleep(ms); }

int RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

bool RunModalLoop(const std::function<bool()>& done) {
    for (;;) {
        if (done()) return true;
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) return false;
        if (got == 0) {
            // The outer loop must see the quit as well.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpPendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace platform
