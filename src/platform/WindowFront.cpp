// Bringing a window to the front, made of the backends' own window operations.
#include "platform/Window.h"

#include "platform/Input.h"
#include "platform/Screen.h"

namespace platform {

namespace {

bool OffScreen(const Rect& rect) {
    const Size screen = ScreenSize();
    return rect.right <= 0 || rect.bottom <= 0 || rect.left >= screen.cx || rect.top >= screen.cy;
}

}  // namespace

bool BringWindowToFront(NativeWnd wnd) {
    if (!IsWindow(wnd)) {
        return false;
    }
    if (WindowStyle(wnd) & kWsMinimize) {
        ShowNativeWindow(wnd, ShowCommand::Restore);
    } else if (!IsWindowVisible(wnd)) {
        ShowNativeWindow(wnd, ShowCommand::Show);
    }
    const Rect rect = WindowRect(wnd);
    if (OffScreen(rect)) {
        const Rect work = WorkArea();
        SetWindowPos(wnd, kInsertTop, work.left + (work.Width() - rect.Width()) / 2,
                     work.top + (work.Height() - rect.Height()) / 2, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
    }
    BringWindowToTop(wnd);
    // The system lets a program take the foreground from another one only while their input is joined.
    const NativeWnd foreground = GetForegroundWindow();
    const bool join = foreground != kNoWindow && foreground != wnd;
    if (join) {
        AttachInputToWindowThread(foreground, true);
    }
    SetForegroundWindow(wnd);
    SetFocus(wnd);
    if (join) {
        AttachInputToWindowThread(foreground, false);
    }
    return true;
}

}  // namespace platform
