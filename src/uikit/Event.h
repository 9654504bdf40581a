// Input events delivered to controls and notifications raised by controls.
#pragma once

#include "uikit/Geometry.h"

#include <cstdint>
#include <string>

namespace uikit {

class Control;

enum class EventType {
    MouseEnter,
    MouseLeave,
    MouseMove,
    ButtonDown,
    ButtonUp,
    DoubleClick,
    RightButtonDown,
    RightButtonUp,
    Wheel,
    KeyDown,
    KeyUp,
    Char,
    SetFocus,
    KillFocus,
};

enum Modifier : unsigned { kModNone = 0, kModShift = 1u << 0, kModCtrl = 1u << 1, kModAlt = 1u << 2 };

// Virtual key numbers as the native keyboard messages carry them.
enum Key : int {
    kKeyBack = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyEscape = 0x1B,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
};

struct Event {
    EventType type = EventType::MouseMove;
    Control* target = nullptr;  // the control the host dispatched the event to
    Point pt;                   // client coordinates (mouse events)
    int key = 0;                // virtual key (key events)
    int wheelDelta = 0;         // +120 per notch away from the user
    wchar_t ch = 0;             // typed character (Char)
    unsigned modifiers = 0;     // Modifier bits held
};

// What a control tells its window: the sender, a type text such as "click" or "selectchanged",
// two numbers whose meaning depends on the type, and a text (the target of a "link").
struct Notification {
    std::wstring type;
    Control* sender = nullptr;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    Point pt;
    std::wstring text;
};

}  // namespace uikit
