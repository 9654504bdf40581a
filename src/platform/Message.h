// Window messages: the numbers the program uses, posting from any thread, sending, registered names.
#pragma once

#include "platform/Types.h"

#include <string>

namespace platform {

// Numbers as the Windows API gives them, so that the win32 backend passes them through unchanged.
constexpr MessageId kWmNull = 0x0000;
constexpr MessageId kWmCreate = 0x0001;
constexpr MessageId kWmDestroy = 0x0002;
constexpr MessageId kWmMove = 0x0003;
constexpr MessageId kWmSize = 0x0005;
constexpr MessageId kWmActivate = 0x0006;
constexpr MessageId kWmSetFocus = 0x0007;
constexpr MessageId kWmKillFocus = 0x0008;
constexpr MessageId kWmEnable = 0x000A;
constexpr MessageId kWmPaint = 0x000F;
constexpr MessageId kWmClose = 0x0010;
constexpr MessageId kWmQuit = 0x0012;
constexpr MessageId kWmShowWindow = 0x0018;
constexpr MessageId kWmContextMenu = 0x007B;
constexpr MessageId kWmNcDestroy = 0x0082;
constexpr MessageId kWmNcActivate = 0x0086;
constexpr MessageId kWmKeyDown = 0x0100;
constexpr MessageId kWmKeyUp = 0x0101;
constexpr MessageId kWmChar = 0x0102;
constexpr MessageId kWmSysKeyDown = 0x0104;
constexpr MessageId kWmSysKeyUp = 0x0105;
constexpr MessageId kWmCommand = 0x0111;
constexpr MessageId kWmTimer = 0x0113;
constexpr MessageId kWmMouseMove = 0x0200;
constexpr MessageId kWmLButtonDown = 0x0201;
constexpr MessageId kWmLButtonUp = 0x0202;
constexpr MessageId kWmLButtonDblClk = 0x0203;
constexpr MessageId kWmRButtonDown = 0x0204;
constexpr MessageId kWmRButtonUp = 0x0205;
constexpr MessageId kWmRButtonDblClk = 0x0206;
constexpr MessageId kWmMouseWheel = 0x020A;
constexpr MessageId kWmMouseLeave = 0x02A3;
constexpr MessageId kWmUser = 0x0400;
// Registered message numbers (RegisterMessage) lie in this range.
constexpr MessageId kFirstRegisteredMessage = 0xC000;
constexpr MessageId kLastRegisteredMessage = 0xFFFF;

// Packs two 16-bit values into an LParam (x low, y high), as mouse messages carry a point.
constexpr LParam MakeLParam(int low, int high) {
    return static_cast<LParam>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                                          ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16)));
}
constexpr int LowWord(std::uintptr_t value) { return static_cast<int>(value & 0xFFFFu); }
constexpr int HighWord(std::uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFFu); }
// Signed coordinates from a mouse message's LParam (windows left of or above the screen are negative).
constexpr int PointX(LParam lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
constexpr int PointY(LParam lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

// Queues a message for the window's thread and returns at once. Safe from any thread. False when
// the window does not exist. Messages posted to one window arrive in the order they were posted.
bool PostWindowMessage(NativeWnd wnd, MessageId message, WParam wParam = 0, LParam lParam = 0);
// Calls the window's handler and returns its result (0 for a window that does not exist). Call it
// on the UI thread.
LResult SendWindowMessage(NativeWnd wnd, MessageId message, WParam wParam = 0, LParam lParam = 0);
// Asks the message loop to end with this exit code (posts the quit message to this thread).
void PostQuitMessage(int exitCode);
// The process-wide number for a message name ("WM_TRAYICON", "TaskbarCreated"): the same name
// always gives the same number, in [kFirstRegisteredMessage, kLastRegisteredMessage]; 0 on failure.
MessageId RegisterMessage(const std::wstring& name);

}  // namespace platform
