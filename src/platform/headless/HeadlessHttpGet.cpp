// Headless asynchronous GET: answered from the test's script instead of the network.
#include "platform/HttpGet.h"

#include "platform/Message.h"
#include "platform/headless/DesktopState.h"

#include <algorithm>

namespace platform {
namespace headless {

// Completes a request: the window learns the outcome from a posted message, as from the network.
void CompleteHttpGet(const std::shared_ptr<HttpGetState>& request, int status, const std::string& body) {
    // The outcome is stored before posting, so the window's handler can already read status and
    // body.
    request->status = status;
    request->body = body;
    request->done = true;
    // Only status 200 counts as a reply; any other status, including 0, posts kWmHttpGetFailed.
    PostWindowMessage(request->notify, status == 200 ? kWmHttpGetReply : kWmHttpGetFailed, 0, 0);
}

}  // namespace headless

namespace {

class HeadlessHttpGet : public HttpGetRequest {
public:
    explicit HeadlessHttpGet(std::shared_ptr<headless::HttpGetState> state) : m_state(std::move(state)) {}
    // Destroying the request aborts it, taking it off the waiting list.
    ~HeadlessHttpGet() override { Abort(); }

    int Status() const override { return m_state->status; }
    std::string ResponseBody() const override { return m_state->body; }
    // On a request already completed this only sets the flag, since the erase finds nothing.
    void Abort() override {
        m_state->aborted = true;
        auto& waiting = headless::Desktop().httpWaiting;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), m_state), waiting.end());
    }

private:
    std::shared_ptr<headless::HttpGetState> m_state;
};

}  // namespace

HttpGetStart StartHttpGet(const std::string& url, NativeWnd notify) {
    auto& state = headless::Desktop();
    // Every call is logged, including those refused below.
    state.httpLog.push_back({url, notify});
    if (!state.httpAvailable) return {HttpGetStatus::NoComponent, nullptr};
    if (state.httpSendFails) return {HttpGetStatus::NotSent, nullptr};
    auto request = std::make_shared<headless::HttpGetState>();
    request->url = url;
    request->notify = notify;
    // With no scripted reply the request waits; otherwise the oldest scripted reply completes it
    // now, so its message is posted before StartHttpGet returns.
    if (state.httpScript.empty()) {
        state.httpWaiting.push_back(request);
    } else {
        headless::HttpScript reply = state.httpScript.front();
        state.httpScript.pop_front();
        headless::CompleteHttpGet(request, reply.status, reply.body);
    }
    return {HttpGetStatus::Sent, std::make_unique<HeadlessHttpGet>(request)};
}

}  // namespace platform
