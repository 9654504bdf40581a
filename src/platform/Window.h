// Native windows: creation with a handler, queries (class, title, rectangle, parent, children,
// owner, styles), visibility, z-order, foreground, focus, enabling and destruction.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Window styles and extended styles, with the values of the Windows API.
constexpr std::uint32_t kWsOverlapped = 0x00000000u;
constexpr std::uint32_t kWsPopup = 0x80000000u;
constexpr std::uint32_t kWsChild = 0x40000000u;
constexpr std::uint32_t kWsMinimize = 0x20000000u;
constexpr std::uint32_t kWsVisible = 0x10000000u;
constexpr std::uint32_t kWsDisabled = 0x08000000u;
constexpr std::uint32_t kWsClipSiblings = 0x04000000u;
constexpr std::uint32_t kWsClipChildren = 0x02000000u;
constexpr std::uint32_t kWsMaximize = 0x01000000u;
constexpr std::uint32_t kWsCaption = 0x00C00000u;
constexpr std::uint32_t kWsBorder = 0x00800000u;
constexpr std::uint32_t kWsVScroll = 0x00200000u;
constexpr std::uint32_t kWsHScroll = 0x00100000u;
constexpr std::uint32_t kWsSysMenu = 0x00080000u;
constexpr std::uint32_t kWsThickFrame = 0x00040000u;
constexpr std::uint32_t kWsMinimizeBox = 0x00020000u;
constexpr std::uint32_t kWsMaximizeBox = 0x00010000u;
constexpr std::uint32_t kWsOverlappedWindow =
    kWsOverlapped | kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;

constexpr std::uint32_t kWsExTopmost = 0x00000008u;
constexpr std::uint32_t kWsExToolWindow = 0x00000080u;
constexpr std::uint32_t kWsExAppWindow = 0x00040000u;
constexpr std::uint32_t kWsExLayered = 0x00080000u;
constexpr std::uint32_t kWsExNoActivate = 0x08000000u;

// ShowNativeWindow commands.
enum class ShowCommand { Hide = 0, ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3, ShowNoActivate = 4,
                         Show = 5, Minimize = 6, ShowNa = 8, Restore = 9 };

// Special "insert after" windows and flags of SetWindowPos.
const NativeWnd kInsertTop = 0;
const NativeWnd kInsertBottom = 1;
const NativeWnd kInsertTopmost = static_cast<NativeWnd>(-1);
const NativeWnd kInsertNoTopmost = static_cast<NativeWnd>(-2);
constexpr std::uint32_t kSwpNoSize = 0x0001u;
constexpr std::uint32_t kSwpNoMove = 0x0002u;
constexpr std::uint32_t kSwpNoZOrder = 0x0004u;
constexpr std::uint32_t kSwpNoActivate = 0x0010u;
constexpr std::uint32_t kSwpShowWindow = 0x0040u;
constexpr std::uint32_t kSwpHideWindow = 0x0080u;

// A window's handler: receives every message sent or dispatched to it. Messages it does not handle
// go to DefaultWindowProc.
using WindowProc = std::function<LResult(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam)>;

struct WindowSpec {
    std::wstring className;
    std::wstring title;
    // Screen coordinates for a top-level window, the parent's client coordinates for a child.
    Rect rect;
    // The parent of a kWsChild window; for any other window its owner.
    NativeWnd parent = kNoWindow;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    WindowProc proc;
};

// Creates the window. Before it returns, the handler receives kWmCreate (its first message); a
// handler that answers -1 refuses the creation, hears kWmNcDestroy as its last message (kWmDestroy
// before it on some systems only) and kNoWindow is returned. A top-level window created visible is activated
// unless it has kWsExNoActivate.
NativeWnd CreateNativeWindow(const WindowSpec& spec);
// Destroys the window, the windows it owns and its children: each handler gets kWmDestroy, then
// kWmNcDestroy as the last message. Its timers and queued messages go with it.
bool DestroyNativeWindow(NativeWnd wnd);
// What a window does with a message its handler leaves alone: kWmClose destroys the window; the
// program's own messages answer 0, the system's get the system's default handling.
LResult DefaultWindowProc(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam);

// Safe from any thread.
bool IsWindow(NativeWnd wnd);
std::wstring WindowClassName(NativeWnd wnd);
std::wstring WindowTitle(NativeWnd wnd);
bool SetWindowTitle(NativeWnd wnd, const std::wstring& title);
std::uint32_t WindowStyle(NativeWnd wnd);
std::uint32_t WindowExStyle(NativeWnd wnd);
bool SetWindowStyle(NativeWnd wnd, std::uint32_t style);
bool SetWindowExStyle(NativeWnd wnd, std::uint32_t exStyle);

// The window rectangle in screen coordinates (empty for a window that does not exist).
Rect WindowRect(NativeWnd wnd);
// The client area in client coordinates: left and top are 0. It excludes the caption and frame the
// system draws for such styles (kWsCaption, kWsThickFrame; the headless desktop draws none).
Rect ClientRect(NativeWnd wnd);
Point ClientToScreen(NativeWnd wnd, Point pt);
Point ScreenToClient(NativeWnd wnd, Point pt);

// As GetParent answers: the parent of a child window, the owner of a kWsPopup window, kNoWindow
// for any other window.
NativeWnd ParentWindow(NativeWnd wnd);
NativeWnd OwnerWindow(NativeWnd wnd);
// Direct children, top of the z-order first (the first child, then its next siblings).
std::vector<NativeWnd> ChildWindows(NativeWnd wnd);
// The first direct child after `after` (kNoWindow: from the first) whose class name equals
// `className` without regard to case; kNoWindow when there is none.
NativeWnd FindChildWindow(NativeWnd parent, NativeWnd after, const std::wstring& className);
// Top-level windows, top of the z-order first: every program's, hidden ones and the system's own
// (the headless desktop holds only the windows made on it).
std::vector<NativeWnd> TopLevelWindows();
// The first top-level window, in z-order, of that class (case-insensitive) and, when `title` is
// given, that exact title.
NativeWnd FindTopLevelWindow(const std::wstring& className, const std::wstring* title = nullptr);
// The deepest visible window under a screen point.
NativeWnd WindowFromPoint(Point pt);

bool IsWindowVisible(NativeWnd wnd);
// Returns whether the window was visible before. Show, ShowNormal, ShowMaximized and Restore also
// activate a top-level window; the other commands leave the foreground alone.
bool ShowNativeWindow(NativeWnd wnd, ShowCommand command);
bool IsWindowEnabled(NativeWnd wnd);
// Returns whether the window was disabled before.
bool EnableWindow(NativeWnd wnd, bool enable);

// Moves, sizes and places the window in the z-order: behind `insertAfter`, or at one of the
// kInsert* places. x and y are screen coordinates for a top-level window, the parent's client
// coordinates for a child. False when either window does not exist.
bool SetWindowPos(NativeWnd wnd, NativeWnd insertAfter, int x, int y, int cx, int cy, std::uint32_t flags);
bool MoveWindow(NativeWnd wnd, const Rect& rect);
// Puts the window at the top of the z-order and activates it if it is an enabled top-level window
// (disabling it first brings it up without taking the foreground).
bool BringWindowToTop(NativeWnd wnd);

// Puts one of the program's windows in front of the agent: shown when hidden, restored when
// minimised, centred on the work area when no part of it is on the screen (parked off screen), at
// the top of the z-order, the foreground window (even while another program's window is in front)
// and holding the keyboard focus. False when the window does not exist.
bool BringWindowToFront(NativeWnd wnd);

NativeWnd GetForegroundWindow();
bool SetForegroundWindow(NativeWnd wnd);
// The window with the keyboard focus in this thread, kNoWindow when none.
NativeWnd GetFocus();
// Returns the window that had the focus.
NativeWnd SetFocus(NativeWnd wnd);

}  // namespace platform
