// Fire-and-forget server requests: the queue the UI thread fills and the worker thread that drains it.
#pragma once

#include "net/HttpTransport.h"
#include "platform/UiMailbox.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace net {

// One queued request, owned by the queue until the worker has sent it.
struct RequestTask {
    std::string url;   // complete URL with any query string, in the ANSI code page
    int kind = 0;      // selects the reply handler; the kinds are in ServerApi.h
    int argA = 0;      // passed to the reply handler of the kind
    int argB = 0;
    FieldMap fields;   // empty for a plain GET
};

// First in, first out, safe between the UI thread (Append) and the worker (Take). Once stopped it
// accepts nothing more: tasks queued during shutdown are dropped unsent.
class RequestQueue {
public:
    // False when the queue has been stopped (the task is dropped).
    bool Append(std::unique_ptr<RequestTask> task);
    // The oldest task, or null when there is none.
    std::unique_ptr<RequestTask> Take();
    std::size_t Size() const;

    // Stops accepting tasks and drops every task still waiting.
    void StopAndDrop();

private:
    mutable std::mutex m_lock;
    std::deque<std::unique_ptr<RequestTask>> m_tasks;
    bool m_stopped = false;
};

// Called on the UI thread with a non-empty reply, argument B and argument A of the task.
using ReplyHandler = std::function<void(const std::string& reply, int argB, int argA)>;
// Sends one task's request; PostFields unless a test or a tool puts something else in.
using RequestSender = std::function<std::string(const std::string& url, const FieldMap& fields)>;

// The one worker thread: takes a task, sends it outside the lock, hands a non-empty reply to the
// handler of its kind through `ui` (handlers write the knowledge base, which belongs to the UI
// thread), then pauses before the next pass, so background requests go out at no more than two a
// second.
class RequestWorker {
public:
    static constexpr std::chrono::milliseconds kPause{500};

    RequestWorker(RequestQueue& queue, platform::UiMailbox& ui, RequestSender sender = PostFields);
    // Stops the worker (waiting for the request in flight) and drops unsent tasks.
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // Handlers are registered before Start.
    void SetHandler(int kind, ReplyHandler handler);
    void Start();
    bool Started() const { return m_thread.joinable(); }
    // Sets the stop flag, wakes the pause, waits for the thread without limit, then drops whatever
    // is still queued. Safe to call more than once, and without Start.
    void Stop();

private:
    void Run();

    RequestQueue& m_queue;
    platform::UiMailbox& m_ui;
    RequestSender m_sender;
    std::map<int, ReplyHandler> m_handlers;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace net
