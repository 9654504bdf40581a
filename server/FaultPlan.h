// Fault injection for client tests: per request path, answer with HTTP 500, drop the connection,
// send an empty 200 body, send a malformed reply, or delay; off unless asked for on the command line.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qvserver {

enum class FaultKind { ServerError, Drop, Empty, BadXml, Delay };

struct Fault {
    FaultKind kind = FaultKind::ServerError;
    int delayMs = 0;
    int remaining = -1;  // requests still to be hit; -1 = every request
};

class FaultPlan {
public:
    // Adds one rule "PATH=KIND[*COUNT]", KIND one of 500, drop, empty, badxml, delay:MS. PATH is an
    // exact request path ("/answer/list") or a prefix ending in "*" ("/*" for every path).
    bool Add(const std::string& rule, std::string& error);

    // The fault for this request, consuming one use of a counted rule.
    std::optional<Fault> Take(const std::string& path);

    // Waits for a delay fault; returns early when Stop() is called.
    void Sleep(int ms);
    void Stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::map<std::string, Fault> m_rules;
};

}  // namespace qvserver
