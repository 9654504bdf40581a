// Test control of the headless desktop: foreign windows, foreground, a virtual clock that fires
// timers, scripted user actions for modal loops, scripted menus, web pages and HTTP replies, and
// the ordered record of everything the program did to windows, keyboard, mouse and clipboard.
#pragma once

#include "platform/Clipboard.h"
#include "platform/Input.h"
#include "platform/PopupMenu.h"
#include "platform/TrayIcon.h"
#include "platform/Types.h"
#include "platform/WebView.h"
#include "platform/headless/HeadlessFileDialog.h"
#include "platform/headless/HeadlessMessageBox.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::headless {

// The record holds what the program asked of the desktop, in order: input given, messages sent
// and posted, windows brought forward, clipboard changes and waits.

// Thrown by a message loop that has nothing left to do: no queued message, no due timer, no
// scripted action ready and no message from another thread within the idle grace period.
class ModalLoopStalled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class EventKind : std::uint32_t {
    Key = 1u << 0,          // KeyEvent: message is kWmKeyDown or kWmKeyUp
    Mouse = 1u << 1,        // MouseEvent: kWmMouseMove, kWmLButtonDown, ...; point in screen coordinates
    Cursor = 1u << 2,       // SetCursorPos
    KeyboardState = 1u << 3,// SetKeyboardState
    Sent = 1u << 4,         // SendWindowMessage
    Posted = 1u << 5,       // PostWindowMessage
    Focus = 1u << 6,        // SetFocus (focus moved by activation is not recorded)
    Foreground = 1u << 7,   // SetForegroundWindow (activation by other calls is not recorded)
    BringToTop = 1u << 8,   // BringWindowToTop
    InputAttach = 1u << 9,  // AttachInputToWindowThread(.., true)
    InputDetach = 1u << 10, // AttachInputToWindowThread(.., false)
    Clipboard = 1u << 11,   // EmptyClipboard (format 0) or data set in one format
    Wait = 1u << 12,        // WaitMilliseconds on the UI thread
};
constexpr std::uint32_t kAllEvents = 0xFFFFFFFFu;
// A filter of event kinds: KindMask(EventKind::Key), or EventKind::Key | EventKind::Sent.
constexpr std::uint32_t KindMask(EventKind kind) { return static_cast<std::uint32_t>(kind); }
constexpr std::uint32_t operator|(EventKind a, EventKind b) {
    return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}
constexpr std::uint32_t operator|(std::uint32_t a, EventKind b) { return a | static_cast<std::uint32_t>(b); }

// Modifier keys held in the keyboard state when the event happened (DesktopEvent::modifiers).
using platform::kModAlt;
using platform::kModCtrl;
using platform::kModShift;

struct DesktopEvent {
    EventKind kind = EventKind::Key;
    NativeWnd window = kNoWindow;         // the receiver; kNoWindow for clipboard, cursor, waits
    std::vector<NativeWnd> ancestors;     // the receiver's parents and owners when it happened
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::uint8_t virtualKey = 0;          // Key
    std::uint8_t scanCode = 0;            // Key
    bool extended = false;                // Key
    std::uint32_t modifiers = 0;          // Key, Sent, Posted, KeyboardState
    Point point;                          // Mouse, Cursor
    ClipboardFormat format = 0;           // Clipboard: 0 when emptied
    std::vector<std::uint8_t> data;       // Clipboard
    std::uint32_t milliseconds = 0;       // Wait
};

// A readable one-line form, stable for assertions: "key Ctrl down", "key V up",
// "sent WM_KEYDOWN V lParam=0x01480001 [Ctrl]", "posted WM_KEYUP Return", "mouse left down (300,410)",
// "cursor (10,20)", "focus", "foreground", "bring to top", "attach input", "detach input",
// "clipboard empty", "clipboard CF_UNICODETEXT 你好", "clipboard CF_HDROP C:\a.png",
// "clipboard CF_BITMAP 16x16", "clipboard Preferred DropEffect 01 00 00 00", "wait 100 ms".
std::wstring Describe(const DesktopEvent& event);
// The name of a virtual key as Describe writes it ("Ctrl", "Return", "V", "F5", "0x91").
std::wstring KeyName(std::uint32_t virtualKey);

struct MenuCall {
    NativeWnd owner = kNoWindow;
    Point at;
    std::uint32_t flags = 0;
    bool hasExclude = false;
    Rect exclude;
    PopupMenu menu;
    std::uint32_t result = 0;
};

struct WebViewState {
    int id = 0;
    NativeWnd host = kNoWindow;
    std::wstring url;
    bool loaded = false;
    bool visible = false;
    Rect bounds;
    bool noBorder = false;
    bool noScrollBars = false;
    bool hasExternal = false;
};

struct PageCall {
    int viewId = 0;
    std::wstring url;
    std::wstring function;
    std::vector<std::wstring> args;
    PageCallStatus status = PageCallStatus::Ok;
};

using PageFunction = std::function<PageCallResult(const std::vector<std::wstring>& args)>;

struct HttpGetCall {
    std::string url;
    NativeWnd notify = kNoWindow;
};

// Everything here is called on the UI thread (the test's own thread); only the platform calls
// documented as thread-safe (posting a message) may come from workers.
class HeadlessDesktop {
public:
    // Forgets every window, timer, queued message, script, record and setting, and makes the
    // calling thread the UI thread. Handlers are not called: the windows simply vanish.
    static void Reset();

    // --- windows of other programs -------------------------------------------------------------
    // A window with no handler (it answers DefaultWindowProc). Top-level windows are placed at the
    // top of the z-order; visible unless `style` says otherwise.
    static NativeWnd AddForeignWindow(const std::wstring& className, const std::wstring& title, const Rect& rect,
                                      NativeWnd parent = kNoWindow, std::uint32_t style = 0x10000000u);
    static void SetForeground(NativeWnd wnd);

    // --- virtual clock ------------------------------------------------------------------------
    // Milliseconds since Reset.
    static std::uint64_t Now();
    // Moves the clock forward, firing each timer as it falls due (in time order) and handling the
    // posted messages before and after each.
    static void AdvanceClock(std::uint32_t ms);
    // Handles every queued message and due timer; false when the quit message is waiting.
    static bool RunPosted();
    // Number of queued messages not yet handled.
    static std::size_t QueuedMessages();

    // --- what the user will do while a loop runs ----------------------------------------------
    // Actions run in the order scripted, one at a time, when the running loop is idle: an action
    // bound to a window class waits until a visible, enabled window of that class exists (not one
    // disabled under a modal window) and receives it.
    static void WhenIdle(const std::string& description, const std::function<void()>& action);
    static void WhenWindowAppears(const std::wstring& className, const std::string& description,
                                  const std::function<void(NativeWnd)>& action);
    static std::size_t PendingActions();
    // How long an idle loop waits for a message from another thread before it gives up (10 s
    // unless set).
    static void SetIdleGrace(std::chrono::milliseconds grace);

    // --- pop-up menus -------------------------------------------------------------------------
    // The next menu answers this command (0: dismissed), or the item with this text.
    static void ScriptMenuCommand(std::uint32_t command);
    static void ScriptMenuItem(const std::wstring& text);
    static std::vector<MenuCall> MenuLog();

    // --- record of events ---------------------------------------------------------------------
    static std::vector<DesktopEvent> Events();
    // Events received by `wnd` or any of its children or owned windows, of the given kinds.
    static std::vector<DesktopEvent> EventsOf(NativeWnd wnd, std::uint32_t kinds = kAllEvents);
    static std::vector<std::wstring> EventTexts(NativeWnd wnd, std::uint32_t kinds = kAllEvents);
    // Every event of the given kinds, whatever its receiver, in order.
    static std::vector<std::wstring> Timeline(std::uint32_t kinds = kAllEvents);
    static void ClearEvents();

    // --- clipboard, screen, tray -------------------------------------------------------------
    // While busy, another program holds the clipboard and OpenClipboard fails.
    static void SetClipboardBusy(bool busy);
    static void SetScreen(Size screen, const Rect& workArea);
    static std::vector<TrayIcon> TrayIcons();
    // The task bar restarts: every icon is gone and "TaskbarCreated" is posted to every top-level
    // window.
    static void RestartTaskbar();
    // Posts the icon's callback message as the shell does for a mouse message on the icon.
    static bool ClickTrayIcon(std::uint32_t id, MessageId mouseMessage);

    // --- registry Run key, named events, crash dumps ------------------------------------------
    static void SetRunKeyAvailable(bool available);
    static void SetRunKeyValue(const std::wstring& name, const std::string& data);
    static void RemoveRunKeyValue(const std::wstring& name);
    // As if another copy of the program had created the event.
    static void AddExistingNamedEvent(const std::wstring& name);
    static void SetNamedEventsFail(bool fail);
    static std::vector<std::wstring> CreatedNamedEvents();
    static bool CrashHandlerInstalled();
    static std::wstring CrashDumpDirectory();

    // --- web pages ----------------------------------------------------------------------------
    // The document address DocumentAddressOfWindow answers for a foreign browser window.
    static void SetDocumentAddress(NativeWnd browserWindow, const std::wstring& url);
    // A page script function of every page whose address starts with `urlPrefix` (the longest
    // matching prefix wins).
    static void SetPageFunction(const std::wstring& urlPrefix, const std::wstring& name, const PageFunction& function);
    static std::vector<WebViewState> WebViews();
    // The first web view of that host window (0 when none).
    static int WebViewOf(NativeWnd host);
    // While unavailable, CreateWebView makes no web view, as on a system without a browser engine.
    static void SetWebEngineAvailable(bool available);
    // The page calls its external object's method by name, as page script would (once loaded).
    static ScriptCallStatus CallExternal(int viewId, const std::wstring& method, const std::vector<ScriptValue>& args,
                                         ScriptValue& result);
    // The two steps of such a call: the method's dispatch id, then the call by id (`namedArgs` of the
    // arguments passed by name).
    static ScriptCallStatus ExternalIdOfName(int viewId, const std::wstring& name, long& id);
    static ScriptCallStatus InvokeExternal(int viewId, long id, const std::vector<ScriptValue>& args, unsigned namedArgs,
                                           ScriptValue& result);
    static std::vector<PageCall> PageCalls();

    // --- HTTP GET -----------------------------------------------------------------------------
    // While unavailable, StartHttpGet answers HttpGetStatus::NoComponent (no HTTP component is
    // installed); while sending fails, HttpGetStatus::NotSent.
    static void SetHttpAvailable(bool available);
    static void SetHttpSendFails(bool fails);
    // Requests started later are answered at once with this reply (status 0: failed).
    static void ScriptHttpReply(int status, const std::string& body);
    // Answers the oldest request still waiting; false when none waits.
    static bool AnswerHttpGet(int status, const std::string& body);
    static std::size_t WaitingHttpGets();
    static std::vector<HttpGetCall> HttpGetLog();
};

}  // namespace platform::headless
