// Headless keyboard, mouse, clipboard and screen, and the ordered record of what the program did.
#include "platform/Input.h"

#include "platform/Clipboard.h"
#include "platform/DpiScale.h"
#include "platform/Message.h"
#include "platform/Screen.h"
#include "platform/headless/DesktopState.h"

#include <cstdio>
#include <map>

namespace platform {
namespace headless {
namespace {

// Formats the value as "0x" and upper-case hex digits, zero-padded to `digits`. For example,
// Hex(0x41, 2) gives "0x41" and Hex(5, 8) gives "0x00000005"; 32 characters hold any 64-bit value
// with its prefix.
std::wstring Hex(unsigned long long value, int digits) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"0x%0*llX", digits, value);
    return buffer;
}

std::wstring PointText(Point pt) { return L"(" + std::to_wstring(pt.x) + L"," + std::to_wstring(pt.y) + L")"; }

// Joins the set modifiers with "+" in the fixed order Ctrl, Shift, Alt, with a leading space and
// brackets, so Ctrl|Alt gives " [Ctrl+Alt]". Zero gives an empty string, so an event with no
// modifiers adds nothing to its line.
std::wstring ModifierText(std::uint32_t modifiers) {
    if (!modifiers) return std::wstring();
    std::wstring text;
    auto add = [&](const wchar_t* name) { text += text.empty() ? name : std::wstring(L"+") + name; };
    if (modifiers & kModCtrl) add(L"Ctrl");
    if (modifiers & kModShift) add(L"Shift");
    if (modifiers & kModAlt) add(L"Alt");
    return L" [" + text + L"]";
}

// Looks the message up in three places in turn: the built-in table, then the registered-name
// table, then plain "message N" in decimal.
std::wstring MessageName(MessageId message) {
    static const std::map<MessageId, const wchar_t*> names = {
        {kWmNull, L"WM_NULL"}, {kWmCreate, L"WM_CREATE"}, {kWmDestroy, L"WM_DESTROY"}, {kWmMove, L"WM_MOVE"},
        {kWmSize, L"WM_SIZE"}, {kWmActivate, L"WM_ACTIVATE"}, {kWmSetFocus, L"WM_SETFOCUS"},
        {kWmKillFocus, L"WM_KILLFOCUS"}, {kWmEnable, L"WM_ENABLE"}, {kWmPaint, L"WM_PAINT"}, {kWmClose, L"WM_CLOSE"},
        {kWmQuit, L"WM_QUIT"}, {kWmShowWindow, L"WM_SHOWWINDOW"}, {kWmContextMenu, L"WM_CONTEXTMENU"},
        {kWmNcDestroy, L"WM_NCDESTROY"}, {kWmNcActivate, L"WM_NCACTIVATE"}, {kWmKeyDown, L"WM_KEYDOWN"},
        {kWmKeyUp, L"WM_KEYUP"}, {kWmChar, L"WM_CHAR"}, {kWmSysKeyDown, L"WM_SYSKEYDOWN"},
        {kWmSysKeyUp, L"WM_SYSKEYUP"}, {kWmCommand, L"WM_COMMAND"}, {kWmTimer, L"WM_TIMER"},
        {kWmMouseMove, L"WM_MOUSEMOVE"}, {kWmLButtonDown, L"WM_LBUTTONDOWN"}, {kWmLButtonUp, L"WM_LBUTTONUP"},
        {kWmLButtonDblClk, L"WM_LBUTTONDBLCLK"}, {kWmRButtonDown, L"WM_RBUTTONDOWN"},
        {kWmRButtonUp, L"WM_RBUTTONUP"}, {kWmRButtonDblClk, L"WM_RBUTTONDBLCLK"},
        {kWmMouseWheel, L"WM_MOUSEWHEEL"}, {kWmMouseLeave, L"WM_MOUSELEAVE"}};
    auto it = names.find(message);
    if (it != names.end()) return it->second;
    std::wstring registered = RegisteredMessageName(message);
    if (!registered.empty()) return registered;
    return L"message " + std::to_wstring(message);
}

bool IsKeyMessage(MessageId message) {
    return message == kWmKeyDown || message == kWmKeyUp || message == kWmSysKeyDown || message == kWmSysKeyUp;
}

// Works as a numeric range, so it covers every message numbered from mouse-move to right
// double-click. Any message outside that range, whatever its name, takes MessageText's generic
// wParam/lParam branch.
bool IsMouseMessage(MessageId message) { return message >= kWmMouseMove && message <= kWmRButtonDblClk; }

// Key messages print the key name, the lParam in hex when it is nonzero, and the modifiers, e.g.
// "WM_KEYDOWN A lParam=0x001E0001 [Ctrl]". WM_CHAR prints the quoted character, mouse messages
// print the point packed in lParam, and any other message prints wParam and lParam in decimal when
// nonzero.
std::wstring MessageText(const DesktopEvent& event) {
    std::wstring text = MessageName(event.message);
    if (IsKeyMessage(event.message)) {
        text += L" " + KeyName(static_cast<std::uint32_t>(event.wParam));
        // Cutting to 32 bits keeps the output to exactly 8 hex digits, even for a wider or
        // negative LParam.
        if (event.lParam) text += L" lParam=" + Hex(static_cast<std::uint32_t>(event.lParam), 8);
        return text + ModifierText(event.modifiers);
    }
    if (event.message == kWmChar) {
        return text + L" '" + std::wstring(1, static_cast<wchar_t>(event.wParam)) + L"'" + ModifierText(event.modifiers);
    }
    // The packed point is the one RecordMouse queued, which is in client coordinates of the target
    // window, not screen coordinates.
    if (IsMouseMessage(event.message)) return text + L" " + PointText({PointX(event.lParam), PointY(event.lParam)});
    if (event.wParam) text += L" wParam=" + std::to_wstring(event.wParam);
    if (event.lParam) text += L" lParam=" + std::to_wstring(event.lParam);
    return text;
}

// The four standard formats have fixed names; other formats are looked up among the registered
// names, and failing that print as "format N".
std::wstring FormatName(ClipboardFormat format) {
    switch (format) {
    case kCfText: return L"CF_TEXT";
    case kCfBitmap: return L"CF_BITMAP";
    case kCfUnicodeText: return L"CF_UNICODETEXT";
    case kCfHDrop: return L"CF_HDROP";
    default: break;
    }
    std::wstring registered = RegisteredFormatName(format);
    return registered.empty() ? L"format " + std::to_wstring(format) : registered;
}

// Format 0 marks the event that EmptyClipboard records. Unicode text is decoded, dropped files are
// listed after a space and separated by ";", a bitmap shows its width x height, and any other data
// is dumped byte by byte in hex.
std::wstring ClipboardText(const DesktopEvent& event) {
    if (event.format == 0) return L"clipboard empty";
    std::wstring text = L"clipboard " + FormatName(event.format);
    if (event.format == kCfUnicodeText) return text + L" " + TextOfUnicodeBlock(event.data);
    if (event.format == kCfHDrop) {
        std::wstring names;
        for (const auto& file : ParseFileDropBlock(event.data)) names += (names.empty() ? L" " : L";") + file;
        return text + names;
    }
    // A bitmap block shorter than the 8-byte header falls through to the hex dump below.
    if (event.format == kCfBitmap && event.data.size() >= 8) {
        auto get = [&](std::size_t at) {
            // Reads a 32-bit little-endian value in the layout BitmapBlock writes. The int cast
            // lets a negative dimension print as negative.
            return static_cast<int>(event.data[at] | (event.data[at + 1] << 8) | (event.data[at + 2] << 16) |
                                    (static_cast<std::uint32_t>(event.data[at + 3]) << 24));
        };
        return text + L" " + std::to_wstring(get(0)) + L"x" + std::to_wstring(get(4));
    }
    // Each byte becomes a space and two hex digits, so the data {0x01, 0xAB} adds " 01 AB".
    for (std::uint8_t byte : event.data) {
        wchar_t buffer[4];
        std::swprintf(buffer, 4, L"%02X", byte);
        text += L" ";
        text += buffer;
    }
    return text;
}

// Headless CF_BITMAP memory: width and height (32-bit little-endian) and then the pixels.
std::vector<std::uint8_t> BitmapBlock(const Bitmap& bitmap) {
    // GetClipboardBitmap and ClipboardText read this layout back. Each pixel also takes 4
    // little-endian bytes, so a 2x1 bitmap gives 8 + 8 = 16 bytes.
    std::vector<std::uint8_t> block;
    auto put = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) block.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    };
    put(static_cast<std::uint32_t>(bitmap.width));
    put(static_cast<std::uint32_t>(bitmap.height));
    for (std::uint32_t pixel : bitmap.pixels) put(pixel);
    return block;
}

// Input goes to the focus window of the foreground window, or to the foreground window itself.
NativeWnd InputTarget() {
    // Uses the focus window only while its data still exists. It then climbs parents for as long
    // as the current window has the child style, so the climb stops at the first non-child window.
    // The focus gets the input only if that window is the foreground window; otherwise the input
    // goes to the foreground window.
    auto& state = Desktop();
    NativeWnd focus = state.focus;
    if (focus && FindWindowData(focus)) {
        NativeWnd root = focus;
        // `up` is always the parent of the current `root`, and the style check is on `root`, so a
        // focus window without the child style never climbs at all.
        for (NativeWnd up = ParentWindow(root); up && (WindowStyle(root) & kWsChild); up = ParentWindow(root)) root = up;
        if (root == state.foreground) return focus;
    }
    return state.foreground;
}

// Hands input to one of the program's own windows as the message the system would queue.
void QueueInput(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    // Input for an unknown window, or for one without a procedure, is silently dropped. Callers
    // record the event before calling this, so the record can show input that was never queued.
    const WindowData* data = FindWindowData(wnd);
    if (!data || !data->proc) return;
    auto& state = Desktop();
    {
        // The lock covers only the push. The notify comes after the lock is released, so a thread
        // waking in WaitForOtherThread does not block on a held lock.
        std::lock_guard<std::mutex> guard(state.queueLock);
        QueueEntry entry;
        entry.wnd = wnd;
        entry.message = message;
        entry.wParam = wParam;
        entry.lParam = lParam;
        state.queue.push_back(std::move(entry));
    }
    state.queueSignal.notify_all();
}

// The target is the window under the cursor in screen coordinates. The recorded event keeps the
// screen point, while the queued message carries client coordinates.
void RecordMouse(MessageId message) {
    auto& state = Desktop();
    NativeWnd target = WindowFromPoint(state.cursor);
    DesktopEvent event;
    event.kind = EventKind::Mouse;
    event.window = target;
    event.message = message;
    event.point = state.cursor;
    Record(std::move(event));
    Point client = ScreenToClient(target, state.cursor);
    // As the system's mouse messages: the button going down and the modifier keys held.
    WParam keys = message == kWmLButtonDown ? 0x0001u : message == kWmRButtonDown ? 0x0002u : 0u;
    // Bit 0x80 of a keyboard entry means the key is held; KeyEvent sets and clears it.
    if (state.keyboard[kVkShift] & 0x80) keys |= 0x0004u;
    if (state.keyboard[kVkControl] & 0x80) keys |= 0x0008u;
    QueueInput(target, message, keys, MakeLParam(client.x, client.y));
}

}  // namespace

// Fills in ancestors only when the event names a window and the caller gave none. On the UI thread
// they are computed from the live windows. Other threads read the list kept in state.live under
// queueLock, and a window missing there leaves the list empty. Appending under eventLock keeps
// events in the order Record is called.
void Record(DesktopEvent event) {
    auto& state = Desktop();
    if (event.window && event.ancestors.empty()) {
        if (OnUiThread()) {
            event.ancestors = AncestorsOf(event.window);
        } else {
            std::lock_guard<std::mutex> guard(state.queueLock);
            auto live = state.live.find(event.window);
            if (live != state.live.end()) event.ancestors = live->second;
        }
    }
    std::lock_guard<std::mutex> guard(state.eventLock);
    state.events.push_back(std::move(event));
}

std::uint32_t HeldModifiers() { return ModifiersOf(Desktop().keyboard); }

// Tries the named keys first, then digits and letters as themselves, then F1 to F24 as "F<n>".
// Anything else prints in two-digit hex, e.g. kVkF1 + 11 gives "F12" and an unnamed 0xBA gives
// "0xBA".
std::wstring KeyName(std::uint32_t virtualKey) {
    static const std::map<std::uint32_t, const wchar_t*> names = {
        {kVkBack, L"Back"},     {kVkTab, L"Tab"},      {kVkReturn, L"Return"}, {kVkShift, L"Shift"},
        {kVkControl, L"Ctrl"},  {kVkMenu, L"Alt"},     {kVkEscape, L"Escape"}, {kVkSpace, L"Space"},
        {kVkPrior, L"PageUp"},  {kVkNext, L"PageDown"}, {kVkEnd, L"End"},      {kVkHome, L"Home"},
        {kVkLeft, L"Left"},     {kVkUp, L"Up"},        {kVkRight, L"Right"},   {kVkDown, L"Down"},
        {kVkDelete, L"Delete"}};
    auto it = names.find(virtualKey);
    if (it != names.end()) return it->second;
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        return std::wstring(1, static_cast<wchar_t>(virtualKey));
    }
    if (virtualKey >= kVkF1 && virtualKey < kVkF1 + 24) return L"F" + std::to_wstring(virtualKey - kVkF1 + 1);
    return Hex(virtualKey, 2);
}

// Builds one line per event kind. A key event reads "up" only for kWmKeyUp; anything else reads
// "down". A mouse message outside the table prints as "mouse " and the point. The final return
// covers values outside the enumeration.
std::wstring Describe(const DesktopEvent& event) {
    switch (event.kind) {
    case EventKind::Key:
        // Uses the virtualKey field, not wParam.
        return L"key " + KeyName(event.virtualKey) + (event.message == kWmKeyUp ? L" up" : L" down");
    case EventKind::Mouse: {
        static const std::map<MessageId, const wchar_t*> names = {
            {kWmMouseMove, L"mouse move "},       {kWmLButtonDown, L"mouse left down "},
            {kWmLButtonUp, L"mouse left up "},    {kWmRButtonDown, L"mouse right down "},
            {kWmRButtonUp, L"mouse right up "}};
        auto it = names.find(event.message);
        return (it == names.end() ? std::wstring(L"mouse ") : std::wstring(it->second)) + PointText(event.point);
    }
    case EventKind::Cursor: return L"cursor " + PointText(event.point);
    case EventKind::KeyboardState: return L"keyboard state" + ModifierText(event.modifiers);
    case EventKind::Sent: return L"sent " + MessageText(event);
    case EventKind::Posted: return L"posted " + MessageText(event);
    case EventKind::Focus: return L"focus";
    case EventKind::Foreground: return L"foreground";
    case EventKind::BringToTop: return L"bring to top";
    case EventKind::InputAttach: return L"attach input";
    case EventKind::InputDetach: return L"detach input";
    case EventKind::Clipboard: return ClipboardText(event);
    case EventKind::Wait: return L"wait " + std::to_wstring(event.milliseconds) + L" ms";
    }
    return std::wstring();
}

}  // namespace headless

using headless::Desktop;

// Records before updating the keyboard array, so the recorded modifiers are those held before this
// key. Pressing Ctrl is therefore recorded without [Ctrl], and the next key is recorded with it.
// The recorded event and the queued message share the one target computed here.
void KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) {
    auto& state = Desktop();
    bool up = (flags & kKeyEventKeyUp) != 0;
    bool extended = (flags & kKeyEventExtended) != 0;
    NativeWnd target = headless::InputTarget();
    headless::DesktopEvent event;
    event.kind = headless::EventKind::Key;
    event.window = target;
    event.message = up ? kWmKeyUp : kWmKeyDown;
    event.wParam = virtualKey;
    event.virtualKey = virtualKey;
    event.scanCode = scanCode;
    event.extended = extended;
    event.modifiers = headless::HeldModifiers();
    headless::Record(std::move(event));

    // Bit 0x80 is "held" and bit 0x01 is the toggle, which flips on every press. A release clears
    // only 0x80. Traced from 0x00: press gives 0x81, release gives 0x01, and the next press gives
    // 0x80.
    auto& key = state.keyboard[virtualKey];
    if (up) {
        key = static_cast<std::uint8_t>(key & ~0x80);
    } else {
        key = static_cast<std::uint8_t>((key | 0x80) ^ 0x01);
    }
    // The key message's lParam: repeat count 1, scan code, extended bit, and for a release the
    // previous-state and transition bits.
    std::uint32_t lParam = 1u | (static_cast<std::uint32_t>(scanCode) << 16) | (extended ? 1u << 24 : 0u) |
                           (up ? 0xC0000000u : 0u);
    // For 'A' with scan code 0x1E, a press gives lParam 0x001E0001 and a release gives 0xC01E0001.
    headless::QueueInput(target, up ? kWmKeyUp : kWmKeyDown, virtualKey, static_cast<LParam>(lParam));
}

// Named keys come from the table. F1 to F10 map to consecutive codes from 0x3B, so F5 gives 0x3F.
// F11 and above, and any key not listed, give 0.
std::uint32_t ScanCodeOfKey(std::uint32_t virtualKey) {
    // Scan code set 1 of a US keyboard.
    static const std::map<std::uint32_t, std::uint32_t> codes = {
        {'A', 0x1E}, {'B', 0x30}, {'C', 0x2E}, {'D', 0x20}, {'E', 0x12}, {'F', 0x21}, {'G', 0x22}, {'H', 0x23},
        {'I', 0x17}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {'M', 0x32}, {'N', 0x31}, {'O', 0x18}, {'P', 0x19},
        {'Q', 0x10}, {'R', 0x13}, {'S', 0x1F}, {'T', 0x14}, {'U', 0x16}, {'V', 0x2F}, {'W', 0x11}, {'X', 0x2D},
        {'Y', 0x15}, {'Z', 0x2C}, {'0', 0x0B}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06},
        {'6', 0x07}, {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {kVkReturn, 0x1C}, {kVkControl, 0x1D},
        {kVkShift, 0x2A}, {kVkMenu, 0x38}, {kVkEscape, 0x01}, {kVkBack, 0x0E}, {kVkTab, 0x0F},
        {kVkSpace, 0x39}, {kVkLeft, 0x4B}, {kVkUp, 0x48}, {kVkRight, 0x4D}, {kVkDown, 0x50},
        {kVkDelete, 0x53}, {kVkHome, 0x47}, {kVkEnd, 0x4F}, {kVkPrior, 0x49}, {kVkNext, 0x51}};
    auto it = codes.find(virtualKey);
    if (it != codes.end()) return it->second;
    if (virtualKey >= kVkF1 && virtualKey < kVkF1 + 10) return 0x3B + (virtualKey - kVkF1);
    return 0;
}

// Always succeeds, assigning the whole current keyboard array to the caller's.
bool GetKeyboardState(KeyboardState& state) {
    state = Desktop().keyboard;
    return true;
}

// Replaces the whole array without queuing any key message. It records one event, whose modifiers
// are read after the replacement.
bool SetKeyboardState(const KeyboardState& state) {
    Desktop().keyboard = state;
    headless::DesktopEvent event;
    event.kind = headless::EventKind::KeyboardState;
    event.modifiers = headless::HeldModifiers();
    headless::Record(std::move(event));
    return true;
}

// Handles the move first, then the buttons in the order left down, left up, right down, right up.
// Each is recorded and queued separately, so a move with left-down produces a move and then a down
// at the new position.
void MouseEvent(std::uint32_t flags, int dx, int dy) {
    auto& state = Desktop();
    if (flags & kMouseEventMove) {
        if (flags & kMouseEventAbsolute) {
            // 0..65535 spans the screen; round so that a point scaled there comes back unchanged.
            state.cursor.x = static_cast<int>((static_cast<long long>(dx) * state.screen.cx + 32767) / 65535);
            state.cursor.y = static_cast<int>((static_cast<long long>(dy) * state.screen.cy + 32767) / 65535);
        } else {
            // Relative moves are not clamped, so the cursor can leave the screen.
            state.cursor.x += dx;
            state.cursor.y += dy;
        }
        headless::RecordMouse(kWmMouseMove);
    }
    if (flags & kMouseEventLeftDown) headless::RecordMouse(kWmLButtonDown);
    if (flags & kMouseEventLeftUp) headless::RecordMouse(kWmLButtonUp);
    if (flags & kMouseEventRightDown) headless::RecordMouse(kWmRButtonDown);
    if (flags & kMouseEventRightUp) headless::RecordMouse(kWmRButtonUp);
}

Point GetCursorPos() { return Desktop().cursor; }

// Moves the cursor and records a Cursor event, but queues no mouse message.
bool SetCursorPos(Point pt) {
    Desktop().cursor = pt;
    headless::DesktopEvent event;
    event.kind = headless::EventKind::Cursor;
    event.point = pt;
    headless::Record(std::move(event));
    return true;
}

// Only records the attach or detach, and gives false for an unknown window.
bool AttachInputToWindowThread(NativeWnd wnd, bool attach) {
    if (!headless::FindWindowData(wnd)) return false;
    headless::DesktopEvent event;
    event.kind = attach ? headless::EventKind::InputAttach : headless::EventKind::InputDetach;
    event.window = wnd;
    headless::Record(std::move(event));
    return true;
}

Size ScreenSize() { return Desktop().screen; }

Rect WorkArea() { return Desktop().workArea; }

DpiScale ScreenScale() { return DpiScale(Desktop().dpi); }

ClipboardFormat RegisterClipboardFormatName(const std::wstring& name) { return headless::RegisterName(name); }

// Fails while clipboardBusy is set, or while the clipboard is open for a different owner. The same
// owner can open it again and succeed.
bool OpenClipboard(NativeWnd owner) {
    auto& state = Desktop();
    if (state.clipboardBusy) return false;
    if (state.clipboardOpen && state.clipboardOwner != owner) return false;
    state.clipboardOpen = true;
    state.clipboardOwner = owner;
    return true;
}

// Requires the clipboard to be open. It drops every format and records an event with format 0,
// which Describe shows as "clipboard empty".
bool EmptyClipboard() {
    auto& state = Desktop();
    if (!state.clipboardOpen) return false;
    state.clipboard.clear();
    headless::DesktopEvent event;
    event.kind = headless::EventKind::Clipboard;
    headless::Record(std::move(event));
    return true;
}

// Closing leaves clipboardOwner set. Because the open flag is cleared, a later OpenClipboard by
// any owner succeeds.
bool CloseClipboard() {
    auto& state = Desktop();
    if (!state.clipboardOpen) return false;
    state.clipboardOpen = false;
    return true;
}

bool SetClipboardData(ClipboardFormat format, const std::vector<std::uint8_t>& data) {
    auto& state = Desktop();
    // Format 0 is refused, which keeps 0 free to mean the empty-clipboard event. A second block of
    // the same format replaces the first.
    if (!state.clipboardOpen || format == 0) return false;
    state.clipboard[format] = data;
    headless::DesktopEvent event;
    event.kind = headless::EventKind::Clipboard;
    event.format = format;
    event.data = data;
    headless::Record(std::move(event));
    return true;
}

bool SetClipboardText(const std::wstring& text) { return SetClipboardData(kCfUnicodeText, UnicodeTextBlock(text)); }

bool SetClipboardBitmap(const Bitmap& bitmap) { return SetClipboardData(kCfBitmap, headless::BitmapBlock(bitmap)); }

// Reads need no open clipboard.
bool IsClipboardFormatAvailable(ClipboardFormat format) { return Desktop().clipboard.count(format) != 0; }

// A missing format gives an empty vector.
std::vector<std::uint8_t> GetClipboardData(ClipboardFormat format) {
    auto& clipboard = Desktop().clipboard;
    auto it = clipboard.find(format);
    return it == clipboard.end() ? std::vector<std::uint8_t>() : it->second;
}

std::wstring GetClipboardText() { return TextOfUnicodeBlock(GetClipboardData(kCfUnicodeText)); }

// Fails when there is no bitmap block or it is shorter than the header. Trailing bytes that do not
// make a whole pixel are skipped. The pixel count is not compared with width x height.
bool GetClipboardBitmap(Bitmap& bitmap) {
    auto block = GetClipboardData(kCfBitmap);
    if (block.size() < 8) return false;
    auto get = [&](std::size_t at) {
        // Each byte is promoted to int; the top byte is widened to 32 bits first, so shifting it
        // by 24 does not overflow a signed int.
        return block[at] | (block[at + 1] << 8) | (block[at + 2] << 16) | (static_cast<std::uint32_t>(block[at + 3]) << 24);
    };
    bitmap.width = static_cast<int>(get(0));
    bitmap.height = static_cast<int>(get(4));
    bitmap.pixels.clear();
    for (std::size_t at = 8; at + 3 < block.size(); at += 4) bitmap.pixels.push_back(get(at));
    return true;
}

}  // namespace platform
