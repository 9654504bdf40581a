// The desktop control the platform tests use against the Windows backend: a clean thread per test,
// windows standing in for other programs', pumping for a while, and user actions run when the
// running loop is idle.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platformtest {

class Win32Desktop {
public:
    // Destroys every window this thread created, drops its queued messages (the quit message too),
    // its scripted actions and its keyboard state, and empties the clipboard.
    static void Reset();
    // A window without a handler of its own, placed at the top of the z-order without taking the
    // foreground; visible unless `style` says otherwise, a child when a parent is given.
    static platform::NativeWnd AddForeignWindow(const std::wstring& className, const std::wstring& title,
                                                const platform::Rect& rect, platform::NativeWnd parent = platform::kNoWindow,
                                                std::uint32_t style = 0x10000000u);
    static void SetForeground(platform::NativeWnd wnd);
    // Handles messages for this long (real time): timers fire as they fall due.
    static void AdvanceClock(std::uint32_t ms);
    // Handles every message waiting; false when the quit message is waiting.
    static bool RunPosted();

    // Actions run in the order scripted, one at a time, from whatever loop runs when it is idle; an
    // action bound to a window class waits until a visible top-level window of that class exists.
    static void WhenIdle(const std::string& description, const std::function<void()>& action);
    static void WhenWindowAppears(const std::wstring& className, const std::string& description,
                                  const std::function<void(platform::NativeWnd)>& action);
    static std::size_t PendingActions();
};

}  // namespace platformtest
