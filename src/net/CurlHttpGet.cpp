// The login's asynchronous GET over libcurl.
#include "net/CurlHttpGet.h"

#include "net/HttpTransport.h"
#include "platform/Message.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace net {

namespace {

// Shared between the request object and its thread.
struct GetState {
    // The thread writes status and body, and Status() and ResponseBody() read them, only under
    // postLock.
    std::string url;
    platform::NativeWnd notify = platform::kNoWindow;
    std::atomic<bool> aborted{false};
    // Held while posting, so that Abort() returning means no message follows.
    std::mutex postLock;
    int status = 0;
    std::string body;
};

// libcurl treats a return that differs from size*count as a write error, so the whole chunk is
// always claimed.
size_t Collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// A nonzero return makes libcurl stop the transfer, which then ends with an error result.
int CheckAbort(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<GetState*>(state)->aborted.load() ? 1 : 0;
}

// If any option fails to set, perform is skipped and result stays CURLE_FAILED_INIT, so the
// failure message is posted. NOPROGRESS 0 is what turns the abort callback on. NOSIGNAL stops
// libcurl from using signals for timeouts in this thread.
void RunGet(GetState& state) {
    CURL* curl = curl_easy_init();
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    std::string body;
    if (curl) {
        if (curl_easy_setopt(curl, CURLOPT_URL, state.url.c_str()) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(platform::kHttpGetTimeoutSeconds)) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbort) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state) == CURLE_OK) {
            result = curl_easy_perform(curl);
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        }
        curl_easy_cleanup(curl);
    }
    // Abort sets the flag under this same lock, so either the message is posted before Abort
    // returns or it is never posted.
    std::lock_guard<std::mutex> guard(state.postLock);
    if (state.aborted) {
        return;
    }
    // Only a completed transfer with status 200 keeps its body. Any other status is still stored,
    // but the body is emptied.
    const bool ok = result == CURLE_OK && status == 200;
    state.status = static_cast<int>(status);
    state.body = ok ? body : std::string();
    platform::PostWindowMessage(state.notify, ok ? platform::kWmHttpGetReply : platform::kWmHttpGetFailed, 0, 0);
}

class CurlHttpGet : public platform::HttpGetRequest {
public:
    CurlHttpGet(const std::string& url, platform::NativeWnd notify) : m_state(std::make_shared<GetState>()) {
        m_state->url = url;
        m_state->notify = notify;
        // The thread holds its own reference to the state.
        m_thread = std::thread([state = m_state] { RunGet(*state); });
    }
    // Abort comes before join so that a transfer in progress stops instead of running to its
    // timeout.
    ~CurlHttpGet() override {
        Abort();
        // The transfer notices the abort at its next progress call, well within a second.
        m_thread.join();
    }

    int Status() const override {
        std::lock_guard<std::mutex> guard(m_state->postLock);
        return m_state->status;
    }
    std::string ResponseBody() const override {
        std::lock_guard<std::mutex> guard(m_state->postLock);
        return m_state->body;
    }
    void Abort() override {
        std::lock_guard<std::mutex> guard(m_state->postLock);
        m_state->aborted = true;
    }

private:
    std::shared_ptr<GetState> m_state;
    std::thread m_thread;
};

}  // namespace

// This always reports Sent: a failure inside the thread arrives only as kWmHttpGetFailed.
platform::HttpGetStart StartCurlHttpGet(const std::string& url, platform::NativeWnd notify) {
    return {platform::HttpGetStatus::Sent, std::make_unique<CurlHttpGet>(url, notify)};
}

// Windows builds use the platform's own GET, and all other builds use libcurl.
HttpGetStarter DefaultHttpGetStarter() {
#ifdef _WIN32
    return platform::StartHttpGet;
#else
    return StartCurlHttpGet;
#endif
}

}  // namespace net
