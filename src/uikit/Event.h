// Input events delivered to controls and notifications raised by controls.
#pragma once

#include "platform/Input.h"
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

// Modifier bits of Event::modifiers: the platform's, so that input recorded by the platform and
// input seen by controls say the same.
using platform::kModAlt;
using platform::kModCtrl;
using platform::kModNone;
using platform::kModShift;

// Virtual key numbers as the native keyboard messages carry them.
enum Key : int {
    kKeyBack = 0x08,
    kKeyTab = 0x09,
    kKeyReturn = 0x0D,
    kKeyEscape = 0x1B,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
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

// Notification types: what Notification::type holds, in one place for the controls that raise
// them and the windows that compare against them.
inline constexpr wchar_t kNotifyClick[] = L"click";                // button, option, check box
inline constexpr wchar_t kNotifySelectChanged[] = L"selectchanged"; // option, check box, tree node check; virtual list selection
inline constexpr wchar_t kNotifyItemSelect[] = L"itemselect";      // list, combo, tree view selection
inline constexpr wchar_t kNotifyItemClick[] = L"itemclick";        // list row pressed
inline constexpr wchar_t kNotifyItemDbClick[] = L"itemdbclick";    // list row double-clicked
inline constexpr wchar_t kNotifyItemRClick[] = L"itemrclick";      // list row right-pressed
inline constexpr wchar_t kNotifyTextChanged[] = L"textchanged";    // edit text changed by the user
inline constexpr wchar_t kNotifyReturn[] = L"return";              // Enter in an edit
inline constexpr wchar_t kNotifyKeyDown[] = L"keydown";            // edit with "keydownnotify"
inline constexpr wchar_t kNotifySetFocus[] = L"setfocus";          // edit took the focus
inline constexpr wchar_t kNotifyKillFocus[] = L"killfocus";        // edit lost the focus
inline constexpr wchar_t kNotifyLink[] = L"link";                  // link of a rich label clicked
inline constexpr wchar_t kNotifyDropDown[] = L"dropdown";          // combo opened (1) or closed (0)
inline constexpr wchar_t kNotifyMenu[] = L"menu_msg";              // a window's pop-up menu command

}  // namespace uikit
