// The headless desktop's state, shared by the backend's source files (not for tests: they use
// HeadlessDesktop.h).
#pragma once

#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessDesktop.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace platform::headless {

struct WindowData {
    NativeWnd handle = kNoWindow;
    std::wstring className;
    std::wstring title;
    // Screen coordinates for a top-level window, the parent's client coordinates for a child.
    Rect rect;
    NativeWnd parent = kNoWindow;  // children only
    NativeWnd owner = kNoWindow;   // top-level windows only
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    WindowProc proc;
    std::vector<NativeWnd> children;  // top of the z-order first
    bool destroying = false;
    std::wstring documentAddress;
};

struct TimerData {
    NativeWnd wnd = kNoWindow;
    std::uintptr_t id = 0;
    std::uint32_t period = 0;
    std::uint64_t due = 0;
};

// One entry of the UI thread's queue: a posted message, the quit message, or work handed over by
// another thread (a message sent from a worker) or by the backend itself (a page finished loading).
struct QueueEntry {
    NativeWnd wnd = kNoWindow;
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    bool quit = false;
    int exitCode = 0;
    std::function<void()> task;
};

struct ScriptedAction {
    std::string description;
    std::wstring windowClass;  // empty: runs whenever the loop is idle
    std::function<void(NativeWnd)> run;
};

struct MenuAnswer {
    bool byText = false;
    std::uint32_t command = 0;
    std::wstring text;
};

// A web view as the desktop sees it; the view object and the desktop share it, so that either
// may go first.
struct WebViewRecord {
    WebViewState state;
    ScriptExternal* external = nullptr;
    WebViewListener* listener = nullptr;
};

struct HttpGetState {
    std::string url;
    NativeWnd notify = kNoWindow;
    int status = 0;
    std::string body;
    bool done = false;
    bool aborted = false;
};

struct HttpScript {
    int status = 0;
    std::string body;
};

struct DesktopState {
    // --- UI thread only --------------------------------------------------------------------
    std::thread::id uiThread;
    std::map<NativeWnd, WindowData> windows;
    NativeWnd nextHandle = 0x100;
    std::vector<NativeWnd> topLevel;  // top of the z-order first
    NativeWnd foreground = kNoWindow;
    NativeWnd focus = kNoWindow;

    std::vector<TimerData> timers;  // in the order they were first set: ties fire in that order
    std::uint64_t now = 0;

    std::deque<ScriptedAction> actions;
    std::chrono::milliseconds idleGrace{10000};

    std::deque<MenuAnswer> menuAnswers;
    std::vector<MenuCall> menuLog;

    bool clipboardOpen = false;
    NativeWnd clipboardOwner = kNoWindow;
    bool clipboardBusy = false;
    std::map<ClipboardFormat, std::vector<std::uint8_t>> clipboard;

    KeyboardState keyboard{};
    Point cursor;
    Size screen{1920, 1080};
    Rect workArea{0, 0, 1920, 1040};

    std::vector<TrayIcon> trayIcons;

    bool runKeyAvailable = true;
    std::map<std::wstring, std::string> runKey;
    std::set<std::wstring> namedEvents;
    std::vector<std::wstring> createdEvents;
    bool namedEventsFail = false;
    bool crashHandlerInstalled = false;
    std::wstring crashDumpDirectory;

    std::map<NativeWnd, std::wstring> documentAddresses;
    std::map<std::wstring, std::map<std::wstring, PageFunction>> pageFunctions;  // prefix → name → function
    std::vector<std::shared_ptr<WebViewRecord>> webViews;
    int nextWebViewId = 1;
    std::vector<PageCall> pageCalls;
    bool webEngineAvailable = true;

    bool httpAvailable = true;
    bool httpSendFails = false;
    std::deque<HttpScript> httpScript;
    std::deque<std::shared_ptr<HttpGetState>> httpWaiting;
    std::vector<HttpGetCall> httpLog;

    // --- any thread, under queueLock ---------------------------------------------------------
    std::mutex queueLock;
    std::condition_variable queueSignal;
    std::deque<QueueEntry> queue;
    std::map<NativeWnd, std::vector<NativeWnd>> live;  // every window and its ancestors

    // --- any thread, under eventLock ----------------------------------------------------------
    std::mutex eventLock;
    std::vector<DesktopEvent> events;
};

// The process's one desktop.
DesktopState& Desktop();
bool OnUiThread();
// The window's record, nullptr when it does not exist (UI thread).
WindowData* FindWindowData(NativeWnd wnd);
// Parents and owners of the window, nearest first.
std::vector<NativeWnd> AncestorsOf(NativeWnd wnd);
// Appends an event, filling in the receiver's ancestors.
void Record(DesktopEvent event);
std::uint32_t HeldModifiers();
// Calls the window's handler (or DefaultWindowProc) with a message, without recording it.
LResult Deliver(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam);
// Queues backend work for the UI thread, run in order with the posted messages.
void QueueTask(std::function<void()> task);
// Text names of registered messages and clipboard formats, for Describe.
std::wstring RegisteredMessageName(MessageId message);
std::wstring RegisteredFormatName(ClipboardFormat format);

// The shared table of registered message and clipboard format names.
MessageId RegisterName(const std::wstring& name);
// Handles queued messages and due timers until none is left; false when the quit message waits.
bool PumpAll();
void AdvanceVirtualClock(std::uint32_t ms);
// Records the outcome of a GET and posts the window its message.
void CompleteHttpGet(const std::shared_ptr<HttpGetState>& request, int status, const std::string& body);

}  // namespace platform::headless
