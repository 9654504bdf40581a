// Simulated keyboard and mouse input, the keyboard state, the cursor and thread-input attachment.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstdint>

namespace platform {

// Virtual-key codes used by the program, with the values of the Windows API. Letters and digits
// are their upper-case ASCII codes ('V', '0').
constexpr std::uint8_t kVkBack = 0x08;
constexpr std::uint8_t kVkTab = 0x09;
constexpr std::uint8_t kVkReturn = 0x0D;
constexpr std::uint8_t kVkShift = 0x10;
constexpr std::uint8_t kVkControl = 0x11;
constexpr std::uint8_t kVkMenu = 0x12;  // Alt
constexpr std::uint8_t kVkEscape = 0x1B;
constexpr std::uint8_t kVkSpace = 0x20;
constexpr std::uint8_t kVkPrior = 0x21;
constexpr std::uint8_t kVkNext = 0x22;
constexpr std::uint8_t kVkEnd = 0x23;
constexpr std::uint8_t kVkHome = 0x24;
constexpr std::uint8_t kVkLeft = 0x25;
constexpr std::uint8_t kVkUp = 0x26;
constexpr std::uint8_t kVkRight = 0x27;
constexpr std::uint8_t kVkDown = 0x28;
constexpr std::uint8_t kVkDelete = 0x2E;
constexpr std::uint8_t kVkF1 = 0x70;

// Modifier keys held, as bits: in recorded input, in key events given to controls and in what
// tests ask to be held.
constexpr unsigned kModNone = 0;
constexpr unsigned kModCtrl = 1u << 0;
constexpr unsigned kModShift = 1u << 1;
constexpr unsigned kModAlt = 1u << 2;

// KeyEvent flags.
constexpr std::uint32_t kKeyEventExtended = 0x0001u;
constexpr std::uint32_t kKeyEventKeyUp = 0x0002u;

// One key press or release given to the window with the keyboard focus, as the keyboard would.
void KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags);
// The keyboard's scan code of a virtual key (0 when it has none).
std::uint32_t ScanCodeOfKey(std::uint32_t virtualKey);

// This thread's view of the 256 keys: bit 0x80 = down, bit 0x01 = toggled.
using KeyboardState = std::array<std::uint8_t, 256>;
bool GetKeyboardState(KeyboardState& state);
bool SetKeyboardState(const KeyboardState& state);
// The modifier bits of the keys down in `state`.
inline unsigned ModifiersOf(const KeyboardState& state) {
    unsigned mods = kModNone;
    if (state[kVkControl] & 0x80) mods |= kModCtrl;
    if (state[kVkShift] & 0x80) mods |= kModShift;
    if (state[kVkMenu] & 0x80) mods |= kModAlt;
    return mods;
}

// MouseEvent flags. With kMouseEventAbsolute the coordinates are 0..65535 across the screen.
constexpr std::uint32_t kMouseEventMove = 0x0001u;
constexpr std::uint32_t kMouseEventLeftDown = 0x0002u;
constexpr std::uint32_t kMouseEventLeftUp = 0x0004u;
constexpr std::uint32_t kMouseEventRightDown = 0x0008u;
constexpr std::uint32_t kMouseEventRightUp = 0x0010u;
constexpr std::uint32_t kMouseEventAbsolute = 0x8000u;

// Moves and clicks the mouse as the hardware would: the window under the cursor receives it. An
// absolute move has reached the cursor when the call returns (the system takes injected input
// asynchronously; without this a SetCursorPos right after could be overtaken by the move).
void MouseEvent(std::uint32_t flags, int dx, int dy);
Point GetCursorPos();
bool SetCursorPos(Point pt);

// Joins (or separates again) this thread's input state with that of the thread owning `wnd`, so
// that this thread may bring it to the front and give it the focus.
bool AttachInputToWindowThread(NativeWnd wnd, bool attach);

}  // namespace platform
