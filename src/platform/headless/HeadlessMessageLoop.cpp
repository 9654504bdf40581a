// Headless messages, timers and loops: one queue for the UI thread, fed from any thread, and a
// virtual clock that fires timers only when the test moves it.
#include "platform/MessageLoop.h"

#include "platform/Message.h"
#include "platform/Timer.h"
#include "platform/headless/DesktopState.h"

#include <algorithm>
#include <cwctype>
#include <future>
#include <sstream>

namespace platform {
namespace headless {
namespace {

// Registered message and clipboard format names share one table, as on Windows, and outlive
// Reset so that numbers cached by the program stay valid.
struct NameTable {
    // Guards both maps and `next`; callers may come from any thread.
    std::mutex lock;
    // Keyed by the lower-cased name, so "MyMsg" and "MYMSG" register as one name.
    std::map<std::wstring, MessageId> byName;  // lower-case name
    // Keeps the spelling the name was first registered with.
    std::map<MessageId, std::wstring> byNumber;
    // The next number to hand out. It grows by one per new name until it passes
    // kLastRegisteredMessage.
    MessageId next = 0xC100;
};

NameTable& Names() {
    // Allocated once and never freed, so the table stays usable even while static objects are
    // being destroyed.
    static NameTable* table = new NameTable;
    return *table;
}

std::wstring Lower(std::wstring text) {
    for (auto& ch : text) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return text;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    // Any non-ASCII character becomes '?'; StallReport uses this to put names into its narrow
    // text.
    for (wchar_t ch : text) out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
}

}  // namespace

// An empty name gives 0, a known name in any letter case gives its existing number, and once the
// range is used up a new name gives 0. Messages and clipboard formats draw on one counter.
MessageId RegisterName(const std::wstring& name) {
    if (name.empty()) return 0;
    auto& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    auto key = Lower(name);
    auto it = names.byName.find(key);
    if (it != names.byName.end()) return it->second;
    if (names.next > kLastRegisteredMessage) return 0;
    MessageId id = names.next++;
    names.byName[key] = id;
    names.byNumber[id] = name;
    return id;
}

std::wstring RegisteredMessageName(MessageId message) {
    auto& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    auto it = names.byNumber.find(message);
    return it == names.byNumber.end() ? std::wstring() : it->second;
}

std::wstring RegisteredFormatName(ClipboardFormat format) { return RegisteredMessageName(format); }

// Tasks wait behind earlier entries and run in queue order on the UI thread through RunOne. The
// signal wakes a loop waiting in WaitForOtherThread.
void QueueTask(std::function<void()> task) {
    auto& state = Desktop();
    {
        std::lock_guard<std::mutex> guard(state.queueLock);
        QueueEntry entry;
        entry.task = std::move(task);
        state.queue.push_back(std::move(entry));
    }
    state.queueSignal.notify_all();
}

namespace {

enum class Step { Handled, Quit, Idle };

// Picks the earliest timer whose due time is not after now; on a tie, the first in the list wins.
bool FireDueTimer() {
    auto& state = Desktop();
    auto due = state.timers.end();
    for (auto it = state.timers.begin(); it != state.timers.end(); ++it) {
        if (it->due <= state.now && (due == state.timers.end() || it->due < due->due)) due = it;
    }
    if (due == state.timers.end()) return false;
    // Late timers coalesce into one message, as on Windows.
    due->due = state.now + due->period;
    // The window and id are copied before Deliver because the handler may set or kill timers and
    // change the list.
    NativeWnd wnd = due->wnd;
    std::uintptr_t id = due->id;
    Deliver(wnd, kWmTimer, id, 0);
    return true;
}

// Handles one queued entry or one due timer. The quit message is left queued unless `takeQuit`.
Step RunOne(bool takeQuit, int& exitCode) {
    auto& state = Desktop();
    QueueEntry entry;
    bool have = false;
    {
        std::lock_guard<std::mutex> guard(state.queueLock);
        if (!state.queue.empty()) {
            if (state.queue.front().quit) {
                exitCode = state.queue.front().exitCode;
                if (takeQuit) state.queue.pop_front();
                return Step::Quit;
            }
            entry = std::move(state.queue.front());
            state.queue.pop_front();
            have = true;
        }
    }
    if (have) {
        if (entry.task) {
            entry.task();
        } else if (FindWindowData(entry.wnd)) {
            Deliver(entry.wnd, entry.message, entry.wParam, entry.lParam);
        }
        return Step::Handled;
    }
    return FireDueTimer() ? Step::Handled : Step::Idle;
}

// Only the oldest action is considered. If it names a class, it waits for the first visible,
// enabled top-level window of that class, compared without regard to case. Until one exists it
// does not run, and every later action waits behind it. An action with no class runs with
// kNoWindow.
bool RunScriptedAction() {
    auto& state = Desktop();
    if (state.actions.empty()) return false;
    const ScriptedAction& next = state.actions.front();
    NativeWnd target = kNoWindow;
    if (!next.windowClass.empty()) {
        for (NativeWnd wnd : state.topLevel) {
            const WindowData* data = FindWindowData(wnd);
            // A window disabled under a modal window of its own takes no user action until that
            // window is gone.
            if (data && (data->style & kWsVisible) && !(data->style & kWsDisabled) &&
                Lower(data->className) == Lower(next.windowClass)) {
                target = wnd;
                break;
            }
        }
        if (!target) return false;
    }
    // The action is moved out and popped before it runs, so it can add new actions without
    // disturbing the one running.
    ScriptedAction action = std::move(state.actions.front());
    state.actions.pop_front();
    action.run(target);
    return true;
}

// Waits at most idleGrace for another thread to queue something, and returns whether the queue is
// non-empty.
bool WaitForOtherThread() {
    auto& state = Desktop();
    std::unique_lock<std::mutex> guard(state.queueLock);
    return state.queueSignal.wait_for(guard, state.idleGrace, [&] { return !state.queue.empty(); });
}

// Explains a stalled loop: the grace period, the action still waiting and its class, every
// top-level window with its hidden and disabled marks, and the count of HTTP requests still
// waiting.
std::string StallReport() {
    auto& state = Desktop();
    std::ostringstream text;
    text << "headless message loop has nothing left to do: no queued message, no due timer, no message from "
            "another thread within "
         << state.idleGrace.count() << " ms, and ";
    if (state.actions.empty()) {
        text << "no scripted user action left";
    } else {
        text << "the next scripted action \"" << state.actions.front().description << "\" waits for a visible window of class \""
             << Narrow(state.actions.front().windowClass) << "\"";
    }
    text << ". Script what the user does before the window opens (HeadlessDesktop::WhenWindowAppears / WhenIdle).";
    text << " Windows:";
    for (NativeWnd wnd : state.topLevel) {
        const WindowData* data = FindWindowData(wnd);
        text << " [" << Narrow(data->className) << (data->style & kWsVisible ? "" : " hidden")
             << (data->style & kWsDisabled ? " disabled" : "") << "]";
    }
    if (!state.httpWaiting.empty()) text << " HTTP GETs waiting for an answer: " << state.httpWaiting.size() << ".";
    return text.str();
}

// The loop behind RunMessageLoop and RunModalLoop; true when it ended on the quit message.
bool RunLoop(const std::function<bool()>& done, bool takeQuit, int& exitCode) {
    // Each pass tries, in order: the done check, one queued entry or due timer, one scripted
    // action, a wait for another thread, and finally the throw. Scripted actions therefore run
    // only when nothing is queued and no timer is due.
    for (;;) {
        if (done && done()) return false;
        Step step = RunOne(takeQuit, exitCode);
        if (step == Step::Quit) return true;
        if (step == Step::Handled) continue;
        if (RunScriptedAction()) continue;
        if (WaitForOtherThread()) continue;
        throw ModalLoopStalled(StallReport());
    }
}

}  // namespace

// Runs queued entries and due timers until idle, then returns true. It returns false at a quit
// entry and leaves that entry queued. It never runs scripted actions or waits for other threads.
bool PumpAll() {
    int exitCode = 0;
    for (;;) {
        Step step = RunOne(false, exitCode);
        if (step == Step::Quit) return false;
        if (step == Step::Idle) return true;
    }
}

// Fires timers in due order up to the target, moving now to each due time and pumping after each.
// With a period-10 timer due at 10, advancing from 0 by 35 fires it at 10, 20 and 30 and ends with
// now at 35. std::max keeps now from moving back when a handler's WaitMilliseconds has already
// moved it ahead.
void AdvanceVirtualClock(std::uint32_t ms) {
    auto& state = Desktop();
    std::uint64_t target = state.now + ms;
    PumpAll();
    for (;;) {
        auto next = std::min_element(state.timers.begin(), state.timers.end(),
                                     [](const TimerData& a, const TimerData& b) { return a.due < b.due; });
        if (next == state.timers.end() || next->due > target) break;
        state.now = std::max(state.now, next->due);
        FireDueTimer();
        PumpAll();
    }
    state.now = std::max(state.now, target);
    PumpAll();
}

}  // namespace headless

using headless::Desktop;

// Works from any thread: the liveness check, the ancestor copy and the push all happen under one
// lock. An unknown window gives false and is not recorded. Modifiers are recorded only on the UI
// thread.
bool PostWindowMessage(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    auto& state = Desktop();
    std::vector<NativeWnd> ancestors;
    {
        std::lock_guard<std::mutex> guard(state.queueLock);
        auto live = state.live.find(wnd);
        if (live == state.live.end()) return false;
        ancestors = live->second;
        headless::QueueEntry entry;
        entry.wnd = wnd;
        entry.message = message;
        entry.wParam = wParam;
        entry.lParam = lParam;
        state.queue.push_back(std::move(entry));
    }
    state.queueSignal.notify_all();
    headless::DesktopEvent event;
    event.kind = headless::EventKind::Posted;
    event.window = wnd;
    event.ancestors = std::move(ancestors);
    event.message = message;
    event.wParam = wParam;
    event.lParam = lParam;
    if (headless::OnUiThread()) event.modifiers = headless::HeldModifiers();
    headless::Record(std::move(event));
    return true;
}

LResult SendWindowMessage(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    if (!headless::OnUiThread()) {
        // Another thread's send waits until the UI thread handles it, as on Windows.
        auto done = std::make_shared<std::promise<LResult>>();
        auto result = done->get_future();
        headless::QueueTask([=] { done->set_value(SendWindowMessage(wnd, message, wParam, lParam)); });
        return result.get();
    }
    // A send to an unknown window returns 0 and is not recorded.
    if (!headless::FindWindowData(wnd)) return 0;
    headless::DesktopEvent event;
    event.kind = headless::EventKind::Sent;
    event.window = wnd;
    event.message = message;
    event.wParam = wParam;
    event.lParam = lParam;
    event.modifiers = headless::HeldModifiers();
    headless::Record(std::move(event));
    return headless::Deliver(wnd, message, wParam, lParam);
}

// RunOne stops at this entry; RunMessageLoop removes it, while RunModalLoop and PumpAll leave it
// queued.
void PostQuitMessage(int exitCode) {
    auto& state = Desktop();
    {
        std::lock_guard<std::mutex> guard(state.queueLock);
        headless::QueueEntry entry;
        entry.quit = true;
        entry.exitCode = exitCode;
        state.queue.push_back(std::move(entry));
    }
    state.queueSignal.notify_all();
}

MessageId RegisterMessage(const std::wstring& name) { return headless::RegisterName(name); }

bool SetTimer(NativeWnd wnd, std::uintptr_t id, std::uint32_t elapseMs) {
    auto& state = Desktop();
    if (!headless::FindWindowData(wnd)) return false;
    // Windows raises periods below 10 ms to 10 ms.
    std::uint32_t period = std::max<std::uint32_t>(elapseMs, 10);
    for (auto& timer : state.timers) {
        // Setting an existing (window, id) pair again restarts its countdown from now with the new
        // period.
        if (timer.wnd == wnd && timer.id == id) {
            timer.period = period;
            timer.due = state.now + period;
            return true;
        }
    }
    state.timers.push_back({wnd, id, period, state.now + period});
    return true;
}

// Looks only for the (window, id) pair and returns false when there is none; the window itself
// need not still exist.
bool KillTimer(NativeWnd wnd, std::uintptr_t id) {
    auto& timers = Desktop().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const headless::TimerData& t) { return t.wnd == wnd && t.id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

void WaitMilliseconds(std::uint32_t ms) {
    if (!headless::OnUiThread()) {
        // Off the UI thread the wait really sleeps and is not recorded.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The UI thread's waits pass on the virtual clock: timers fall due but fire only afterwards.
    Desktop().now += ms;
    headless::DesktopEvent event;
    event.kind = headless::EventKind::Wait;
    event.milliseconds = ms;
    headless::Record(std::move(event));
}

// Removes the quit entry and returns its exit code. The loop ends only on quit, unless it throws
// ModalLoopStalled.
int RunMessageLoop() {
    int exitCode = 0;
    headless::RunLoop(nullptr, true, exitCode);
    return exitCode;
}

// Returns true when done() ended the loop. It returns false on quit and leaves the quit entry
// queued, so the outer RunMessageLoop also sees it.
bool RunModalLoop(const std::function<bool()>& done) {
    int exitCode = 0;
    return !headless::RunLoop(done, false, exitCode);
}

bool PumpPendingMessages() { return headless::PumpAll(); }

}  // namespace platform
