// The background request queue and its worker thread.
#include "net/RequestQueue.h"

namespace net {

bool RequestQueue::Append(std::unique_ptr<RequestTask> task) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A null task is refused exactly like one arriving after StopAndDrop.
    if (m_stopped || !task) {
        return false;
    }
    m_tasks.push_back(std::move(task));
    return true;
}

std::unique_ptr<RequestTask> RequestQueue::Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_tasks.empty()) {
        return nullptr;
    }
    std::unique_ptr<RequestTask> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    return task;
}

std::size_t RequestQueue::Size() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tasks.size();
}

void RequestQueue::StopAndDrop() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopped = true;
    m_tasks.clear();
}

RequestWorker::RequestWorker(RequestQueue& queue, platform::UiMailbox& ui, RequestSender sender)
    : m_queue(queue), m_ui(ui), m_sender(std::move(sender)) {}

RequestWorker::~RequestWorker() { Stop(); }

void RequestWorker::SetHandler(int kind, ReplyHandler handler) { m_handlers[kind] = std::move(handler); }

// A second Start while the thread runs does nothing, and the flag is cleared under the same lock
// the thread reads it with.
void RequestWorker::Start() {
    if (m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_stop = false;
    }
    m_thread = std::thread([this] { Run(); });
}

void RequestWorker::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joining before dropping means the thread cannot take a task between the drop and its exit;
    // the join may have to wait for a whole request.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_queue.StopAndDrop();
}

void RequestWorker::Run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_wakeLock);
            if (m_stop) {
                return;
            }
        }
        if (std::unique_ptr<RequestTask> task = m_queue.Take()) {
            // The request is sent after Take has released the queue lock, so the UI thread can
            // append while it is in flight.
            const std::string reply = m_sender(task->url, task->fields);
            // m_handlers is read here without a lock, which is why handlers are set before Start.
            const auto handler = m_handlers.find(task->kind);
            // An empty reply, or a kind with no handler, is dropped. The lambda takes copies
            // because the task is destroyed at the end of this pass.
            if (!reply.empty() && handler != m_handlers.end()) {
                m_ui.Post([handle = handler->second, reply, argB = task->argB, argA = task->argA] {
                    handle(reply, argB, argA);
                });
            }
        }
        std::unique_lock<std::mutex> lock(m_wakeLock);
        // Waits the full pause even when the queue is empty and wakes early only for Stop, so the
        // queue is polled every 500 ms.
        m_wake.wait_for(lock, kPause, [this] { return m_stop; });
    }
}

}  // namespace net
