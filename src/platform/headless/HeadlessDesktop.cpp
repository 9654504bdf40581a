// The headless desktop's test control: reset, foreign windows, clock, scripts and records.
#include "platform/headless/HeadlessDesktop.h"

#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/headless/DesktopState.h"

#include <algorithm>

namespace platform::headless {

// Puts every field of the shared desktop back to the values DesktopState starts with (handles from
// 0x100, a 10-second idle grace, a 1920×1080 screen whose work area ends at 1040). A field added
// to DesktopState needs its line here too, or one test's state leaks into the next. Window records
// are dropped without any message to their handlers.
void HeadlessDesktop::Reset() {
    auto& state = Desktop();
    // The thread that resets becomes the thread that the UI-thread-only fields belong to.
    state.uiThread = std::this_thread::get_id();
    state.windows.clear();
    state.nextHandle = 0x100;
    state.topLevel.clear();
    state.foreground = kNoWindow;
    state.focus = kNoWindow;
    state.timers.clear();
    state.now = 0;
    state.actions.clear();
    state.idleGrace = std::chrono::milliseconds(10000);
    state.menuAnswers.clear();
    state.menuLog.clear();
    state.clipboardOpen = false;
    state.clipboardOwner = kNoWindow;
    state.clipboardBusy = false;
    state.clipboard.clear();
    state.keyboard.fill(0);
    state.cursor = {};
    state.screen = {1920, 1080};
    state.workArea = {0, 0, 1920, 1040};
    state.trayIcons.clear();
    state.runKeyAvailable = true;
    state.runKey.clear();
    state.namedEvents.clear();
    state.createdEvents.clear();
    state.namedEventsFail = false;
    state.crashHandlerInstalled = false;
    state.crashDumpDirectory.clear();
    state.documentAddresses.clear();
    state.pageFunctions.clear();
    state.webViews.clear();
    state.nextWebViewId = 1;
    state.pageCalls.clear();
    state.webEngineAvailable = true;
    state.httpAvailable = true;
    state.httpSendFails = false;
    state.httpScript.clear();
    state.httpWaiting.clear();
    state.httpLog.clear();
    {
        // Only the queue and the live table are reached from other threads, so only they are
        // cleared under queueLock; anything a worker posted before this point is dropped.
        std::lock_guard<std::mutex> guard(state.queueLock);
        state.queue.clear();
        state.live.clear();
    }
    // Events take their own lock inside ClearEvents; message boxes and file dialogs keep their
    // scripts apart and are reset by their own calls.
    ClearEvents();
    ResetMessageBoxes();
    ResetFileDialogs();
}

// A non-null parent adds kWsChild, so the window becomes that parent's child; without one it is
// top-level and `parent` becomes its owner.
NativeWnd HeadlessDesktop::AddForeignWindow(const std::wstring& className, const std::wstring& title, const Rect& rect,
                                            NativeWnd parent, std::uint32_t style) {
    WindowSpec spec;
    spec.className = className;
    spec.title = title;
    spec.rect = rect;
    spec.parent = parent;
    // Created hidden and then marked visible: another program's new window does not take the
    // foreground from the program under test.
    spec.style = (style | (parent ? kWsChild : 0u)) & ~kWsVisible;
    // For example, kWsVisible | kWsCaption with no parent is created with kWsCaption alone, then
    // gains kWsVisible through its style bits, which activate nothing. When creation is refused,
    // the zero handle skips the style step and is returned.
    NativeWnd wnd = CreateNativeWindow(spec);
    if (wnd && (style & kWsVisible)) SetWindowStyle(wnd, WindowStyle(wnd) | kWsVisible);
    return wnd;
}

// Goes through the backend's own foreground change, so the test sees the same effects the program
// would.
void HeadlessDesktop::SetForeground(NativeWnd wnd) { SetForegroundWindow(wnd); }

std::uint64_t HeadlessDesktop::Now() { return Desktop().now; }

void HeadlessDesktop::AdvanceClock(std::uint32_t ms) { AdvanceVirtualClock(ms); }

// Touches the UI-thread-only fields, so it must run on the thread that called Reset.
bool HeadlessDesktop::RunPosted() { return PumpAll(); }

// Counted under queueLock, so any thread may ask; quit entries and backend tasks count as well as
// posted messages.
std::size_t HeadlessDesktop::QueuedMessages() {
    auto& state = Desktop();
    std::lock_guard<std::mutex> guard(state.queueLock);
    return state.queue.size();
}

// Stored in the window-taking form with an empty class, which marks it as an idle action; actions
// wait in the order they were added.
void HeadlessDesktop::WhenIdle(const std::string& description, const std::function<void()>& action) {
    Desktop().actions.push_back({description, std::wstring(), [action](NativeWnd) { action(); }});
}

void HeadlessDesktop::WhenWindowAppears(const std::wstring& className, const std::string& description,
                                        const std::function<void(NativeWnd)>& action) {
    Desktop().actions.push_back({description, className, action});
}

std::size_t HeadlessDesktop::PendingActions() { return Desktop().actions.size(); }

void HeadlessDesktop::SetIdleGrace(std::chrono::milliseconds grace) { Desktop().idleGrace = grace; }

// Menu answers are used in the order queued: this one picks by command id, ScriptMenuItem's by
// item text.
void HeadlessDesktop::ScriptMenuCommand(std::uint32_t command) {
    MenuAnswer answer;
    answer.command = command;
    Desktop().menuAnswers.push_back(answer);
}

void HeadlessDesktop::ScriptMenuItem(const std::wstring& text) {
    MenuAnswer answer;
    answer.byText = true;
    answer.text = text;
    Desktop().menuAnswers.push_back(answer);
}

std::vector<MenuCall> HeadlessDesktop::MenuLog() { return Desktop().menuLog; }

// A copy taken under eventLock, so callers can filter it while the UI thread goes on recording.
std::vector<DesktopEvent> HeadlessDesktop::Events() {
    auto& state = Desktop();
    std::lock_guard<std::mutex> guard(state.eventLock);
    return state.events;
}

// `kinds` is a bit mask: an event matches when its kind shares a bit with it. An event belongs to
// `wnd` when it went to wnd or to a window having wnd among its parents and owners, so a dialog's
// events also show under its owner. Moving from the copy leaves the desktop's record untouched.
std::vector<DesktopEvent> HeadlessDesktop::EventsOf(NativeWnd wnd, std::uint32_t kinds) {
    std::vector<DesktopEvent> result;
    for (auto& event : Events()) {
        if (!(static_cast<std::uint32_t>(event.kind) & kinds)) continue;
        bool mine = event.window == wnd ||
                    std::find(event.ancestors.begin(), event.ancestors.end(), wnd) != event.ancestors.end();
        if (mine) result.push_back(std::move(event));
    }
    return result;
}

std::vector<std::wstring> HeadlessDesktop::EventTexts(NativeWnd wnd, std::uint32_t kinds) {
    std::vector<std::wstring> texts;
    for (const auto& event : EventsOf(wnd, kinds)) texts.push_back(Describe(event));
    return texts;
}

// The same kind filter over every window, in the order recorded.
std::vector<std::wstring> HeadlessDesktop::Timeline(std::uint32_t kinds) {
    std::vector<std::wstring> texts;
    for (const auto& event : Events()) {
        if (static_cast<std::uint32_t>(event.kind) & kinds) texts.push_back(Describe(event));
    }
    return texts;
}

void HeadlessDesktop::ClearEvents() {
    auto& state = Desktop();
    std::lock_guard<std::mutex> guard(state.eventLock);
    state.events.clear();
}

void HeadlessDesktop::SetClipboardBusy(bool busy) { Desktop().clipboardBusy = busy; }

void HeadlessDesktop::SetScreen(Size screen, const Rect& workArea) {
    auto& state = Desktop();
    state.screen = screen;
    state.workArea = workArea;
}

std::vector<TrayIcon> HeadlessDesktop::TrayIcons() { return Desktop().trayIcons; }

// Drops every icon and posts the registered TaskbarCreated message to each top-level window, so
// the program must add its icons again; the posts are handled at the next RunPosted.
void HeadlessDesktop::RestartTaskbar() {
    auto& state = Desktop();
    state.trayIcons.clear();
    MessageId created = RegisterMessage(L"TaskbarCreated");
    for (NativeWnd wnd : state.topLevel) PostWindowMessage(wnd, created, 0, 0);
}

// The first icon with that id gets its callback message, wParam the id and lParam the mouse
// message; false when no icon has the id or the post fails.
bool HeadlessDesktop::ClickTrayIcon(std::uint32_t id, MessageId mouseMessage) {
    for (const auto& icon : Desktop().trayIcons) {
        if (icon.id == id) return PostWindowMessage(icon.window, icon.callbackMessage, id, mouseMessage);
    }
    return false;
}

void HeadlessDesktop::SetRunKeyAvailable(bool available) { Desktop().runKeyAvailable = available; }

void HeadlessDesktop::SetRunKeyValue(const std::wstring& name, const std::string& data) { Desktop().runKey[name] = data; }

void HeadlessDesktop::RemoveRunKeyValue(const std::wstring& name) { Desktop().runKey.erase(name); }

void HeadlessDesktop::AddExistingNamedEvent(const std::wstring& name) { Desktop().namedEvents.insert(name); }

void HeadlessDesktop::SetNamedEventsFail(bool fail) { Desktop().namedEventsFail = fail; }

std::vector<std::wstring> HeadlessDesktop::CreatedNamedEvents() { return Desktop().createdEvents; }

bool HeadlessDesktop::CrashHandlerInstalled() { return Desktop().crashHandlerInstalled; }

std::wstring HeadlessDesktop::CrashDumpDirectory() { return Desktop().crashDumpDirectory; }

void HeadlessDesktop::SetDocumentAddress(NativeWnd browserWindow, const std::wstring& url) {
    Desktop().documentAddresses[browserWindow] = url;
}

// Looked up by URL prefix, then by function name; a second call with the same prefix and name
// replaces the first.
void HeadlessDesktop::SetPageFunction(const std::wstring& urlPrefix, const std::wstring& name,
                                      const PageFunction& function) {
    Desktop().pageFunctions[urlPrefix][name] = function;
}

// Copies: a view's later changes do not show in them.
std::vector<WebViewState> HeadlessDesktop::WebViews() {
    std::vector<WebViewState> views;
    for (const auto& record : Desktop().webViews) views.push_back(record->state);
    return views;
}

// View ids start at 1 after a reset, so the 0 answered for a host with no view is never a real id.
int HeadlessDesktop::WebViewOf(NativeWnd host) {
    for (const auto& record : Desktop().webViews) {
        if (record->state.host == host) return record->state.id;
    }
    return 0;
}

void HeadlessDesktop::SetWebEngineAvailable(bool available) { Desktop().webEngineAvailable = available; }

namespace {

// The external object a loaded page of that view reaches; null before the page has loaded.
ScriptExternal* LoadedExternal(int viewId) {
    // An unknown id, or a view whose page has not finished loading, gives null.
    for (const auto& record : Desktop().webViews) {
        if (record->state.id == viewId) return record->state.loaded ? record->external : nullptr;
    }
    return nullptr;
}

}  // namespace

// Without a loaded page the answer is UnknownName, the same as for a name the external lacks,
// since the name lookup is the first step of a call.
ScriptCallStatus HeadlessDesktop::CallExternal(int viewId, const std::wstring& method,
                                               const std::vector<ScriptValue>& args, ScriptValue& result) {
    ScriptExternal* external = LoadedExternal(viewId);
    return external ? external->CallMethod(method, args, result) : ScriptCallStatus::UnknownName;
}

ScriptCallStatus HeadlessDesktop::ExternalIdOfName(int viewId, const std::wstring& name, long& id) {
    ScriptExternal* external = LoadedExternal(viewId);
    return external ? external->GetIdOfName(name, id) : ScriptCallStatus::UnknownName;
}

// This skips the name lookup, so a missing page answers MemberNotFound here instead.
ScriptCallStatus HeadlessDesktop::InvokeExternal(int viewId, long id, const std::vector<ScriptValue>& args,
                                                 unsigned namedArgs, ScriptValue& result) {
    ScriptExternal* external = LoadedExternal(viewId);
    return external ? external->Invoke(id, args, namedArgs, result) : ScriptCallStatus::MemberNotFound;
}

std::vector<PageCall> HeadlessDesktop::PageCalls() { return Desktop().pageCalls; }

void HeadlessDesktop::SetHttpAvailable(bool available) { Desktop().httpAvailable = available; }

void HeadlessDesktop::SetHttpSendFails(bool fails) { Desktop().httpSendFails = fails; }

// Queued replies are taken in order, one for each later GET.
void HeadlessDesktop::ScriptHttpReply(int status, const std::string& body) {
    Desktop().httpScript.push_back({status, body});
}

// The oldest waiting GET is answered first; it leaves the queue before completion posts its
// window's message, which is handled at the next pump. False when no GET waits.
bool HeadlessDesktop::AnswerHttpGet(int status, const std::string& body) {
    auto& waiting = Desktop().httpWaiting;
    if (waiting.empty()) return false;
    auto request = waiting.front();
    waiting.pop_front();
    CompleteHttpGet(request, status, body);
    return true;
}

std::size_t HeadlessDesktop::WaitingHttpGets() { return Desktop().httpWaiting.size(); }

std::vector<HttpGetCall> HeadlessDesktop::HttpGetLog() { return Desktop().httpLog; }

}  // namespace platform::headless
