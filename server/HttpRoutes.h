// Route registration shared by the protocol endpoints and the web pages: every handler runs behind
// fault injection, the request trace and a guard that turns an exception into a refusal.
#pragma once

#include "FaultPlan.h"

#include <httplib.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <string>

namespace qvserver {

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Bodies beyond this are refused, whatever their transfer encoding (images are at most 5 MiB).
constexpr size_t kMaxBody = 8 * 1024 * 1024;

// Whether the request's body comes in chunks (no length announced up front).
bool IsChunked(const httplib::Request& req);

class HttpRoutes {
public:
    // tracePath: when not empty, one line per request is appended to that file.
    HttpRoutes(httplib::Server& http, FaultPlan& faults, const std::string& tracePath);

    void Get(const std::string& pattern, RouteHandler handler);
    void Post(const std::string& pattern, RouteHandler handler);

private:
    RouteHandler Wrap(RouteHandler handler);
    void Trace(const httplib::Request& req);

    httplib::Server& m_http;
    FaultPlan& m_faults;
    std::mutex m_traceMutex;
    std::ofstream m_trace;
};

// "http://host:port" of this server as the client addressed it (the Host header when it is sane).
std::string BaseUrl(const httplib::Request& req);

// Splits an application/x-www-form-urlencoded body into fields ("+" is a blank, %XX a byte).
void ParseForm(const std::string& body, httplib::Params& params);
std::string PercentDecode(const std::string& text);

void SendXml(httplib::Response& res, const std::string& document);
void SendHtml(httplib::Response& res, const std::string& page);

}  // namespace qvserver
