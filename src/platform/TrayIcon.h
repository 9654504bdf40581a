// The notification-area (tray) icon of a window.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>

namespace platform {

struct TrayIcon {
    NativeWnd window = kNoWindow;  // receives the callback message
    std::uint32_t id = 0;
    // Sent to `window` with wParam = id and lParam = the mouse message (kWmLButtonUp, ...).
    MessageId callbackMessage = 0;
    int iconResource = 0;          // resource number of the icon, shown at small-icon size
    std::wstring tip;
};

// False when the shell refuses (for example while the task bar is being restarted).
bool AddTrayIcon(const TrayIcon& icon);
bool ModifyTrayIcon(const TrayIcon& icon);
bool DeleteTrayIcon(NativeWnd window, std::uint32_t id);

}  // namespace platform
