// Window timers and short blocking waits of the UI thread.
#pragma once

#include "platform/Types.h"

#include <cstdint>

namespace platform {

// Starts or restarts timer `id` of the window: kWmTimer with wParam = id arrives every `elapseMs`
// milliseconds until KillTimer; periods under 10 ms count as 10 ms, as on Windows. A timer that
// falls behind delivers one message, not one per missed period. False when the window does not exist.
bool SetTimer(NativeWnd wnd, std::uintptr_t id, std::uint32_t elapseMs);
// False when the window has no such timer.
bool KillTimer(NativeWnd wnd, std::uintptr_t id);
// Blocks the calling thread for the given time; no message is handled meanwhile.
void WaitMilliseconds(std::uint32_t ms);

}  // namespace platform
