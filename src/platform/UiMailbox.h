// Work other threads hand to the UI thread: posted from any thread, run by whatever message loop
// the UI thread is in (the main loop, a modal window's, a message box's), in the order posted.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace platform {

class UiMailbox {
public:
    UiMailbox() = default;
    // On the UI thread. Work not yet run is dropped.
    ~UiMailbox();
    UiMailbox(const UiMailbox&) = delete;
    UiMailbox& operator=(const UiMailbox&) = delete;

    // On the UI thread, before any loop is to run the work: makes the hidden window whose message
    // loop runs it. Work posted earlier waits until then. Safe to call again.
    void Open();

    // Any thread. The task runs on the UI thread; false when the mailbox is closing.
    bool Post(std::function<void()> task);

    // Lends what the tasks touch to one other thread: Hold, from that thread, waits for a task that
    // is running to end and keeps every later one waiting until Release, which hands them back to
    // the UI thread in their order. Holds nest.
    void Hold();
    void Release();

    std::size_t Waiting() const;

private:
    LResult Handle(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam);
    // Under m_lock: posts one wake-up for the window unless one is on its way.
    void WakeLocked();
    void RunTasks();

    // Held by the UI thread while it runs tasks (again by a loop nested in a task), and by Hold while
    // it waits for one to end.
    std::recursive_mutex m_runLock;
    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_tasks;
    NativeWnd m_window = kNoWindow;
    int m_held = 0;
    bool m_wakePosted = false;
    bool m_closing = false;
};

}  // namespace platform
