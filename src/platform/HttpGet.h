// One asynchronous HTTP GET whose outcome reaches a window as a posted message (used by login).
#pragma once

#include "platform/MessageIds.h"
#include "platform/Types.h"

#include <memory>
#include <string>

namespace platform {

// A request with no outcome this many seconds after it started is aborted and reported as a
// failure (kWmHttpGetFailed): a server that accepts the connection and never answers, or an address
// that never connects, still ends the login's wait.
constexpr int kHttpGetTimeoutSeconds = 30;

class HttpGetRequest {
public:
    virtual ~HttpGetRequest() = default;
    // After the reply message: the status and body of the reply.
    virtual int Status() const = 0;
    virtual std::string ResponseBody() const = 0;
    // Stops the request; no message is posted for it afterwards. Destroying the request aborts it.
    virtual void Abort() = 0;
};

// Whether StartHttpGet sent a request, and why not.
enum class HttpGetStatus {
    Sent,
    NoComponent,  // no HTTP component is installed (on Windows: no XMLHTTP class can be created)
    NotSent,      // the component exists but refused the request
};

struct HttpGetStart {
    HttpGetStatus status = HttpGetStatus::NotSent;
    std::unique_ptr<HttpGetRequest> request;  // set only when Sent
};

// Starts a GET of `url`; exactly one of the two messages is posted to `notify` later, on its
// thread, unless the request is aborted first; the failure comes at the latest
// kHttpGetTimeoutSeconds after the start.
HttpGetStart StartHttpGet(const std::string& url, NativeWnd notify);

}  // namespace platform
