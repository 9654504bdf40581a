// The UI thread's mailbox: a hidden window whose message, posted from any thread, runs the work
// handed over. A window rather than a thread message, because modal loops (message boxes, menus)
// drop thread messages but dispatch window messages.
#include "platform/UiMailbox.h"

#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/Window.h"

#include <utility>

namespace platform {

namespace {

const wchar_t* const kMailboxClass = L"QuorvinUiMailbox";

}  // namespace

UiMailbox::~UiMailbox() {
    NativeWnd window = kNoWindow;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
        m_tasks.clear();
        window = std::exchange(m_window, kNoWindow);
    }
    // A test desktop may have been cleared under it, and the handle given to another window since.
    if (window != kNoWindow && IsWindow(window) && WindowClassName(window) == kMailboxClass) {
        DestroyNativeWindow(window);
    }
}

void UiMailbox::Open() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_window != kNoWindow && IsWindow(m_window)) {
            return;
        }
    }
    WindowSpec spec;
    spec.className = kMailboxClass;
    spec.style = kWsPopup;
    spec.proc = [this](NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
        return Handle(wnd, message, wParam, lParam);
    };
    const NativeWnd window = CreateNativeWindow(spec);
    std::lock_guard<std::mutex> guard(m_lock);
    m_window = window;
    m_wakePosted = false;
    WakeLocked();
}

bool UiMailbox::Post(std::function<void()> task) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closing || !task) {
        return false;
    }
    m_tasks.push_back(std::move(task));
    WakeLocked();
    return true;
}

void UiMailbox::Hold() {
    std::lock_guard<std::recursive_mutex> running(m_runLock);
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_held;
}

void UiMailbox::Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_held > 0) {
        --m_held;
    }
    WakeLocked();
}

std::size_t UiMailbox::Waiting() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tasks.size();
}

void UiMailbox::WakeLocked() {
    if (m_held > 0 || m_tasks.empty() || m_wakePosted || m_window == kNoWindow) {
        return;
    }
    m_wakePosted = PostWindowMessage(m_window, kWmRunUiTasks, 0, 0);
}

LResult UiMailbox::Handle(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    if (message != kWmRunUiTasks) {
        return DefaultWindowProc(wnd, message, wParam, lParam);
    }
    RunTasks();
    return 0;
}

void UiMailbox::RunTasks() {
    std::lock_guard<std::recursive_mutex> running(m_runLock);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_wakePosted = false;
    }
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_held > 0 || m_tasks.empty() || m_closing) {
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

}  // namespace platform
