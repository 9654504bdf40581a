// Fault rules and their matching.
#include "FaultPlan.h"

#include <chrono>
#include <cstdlib>

namespace qvserver {

namespace {

bool ParseCount(const std::string& text, int& value) {
    // At most nine digits, so atoi stays within int range.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::atoi(text.c_str());
    return true;
}

}  // namespace

bool FaultPlan::Add(const std::string& rule, std::string& error) {
    size_t eq = rule.find('=');
    // A rule must start with '/' and contain '='.
    if (eq == std::string::npos || eq == 0 || rule[0] != '/') {
        error = "a fault looks like /path=KIND[*COUNT]: " + rule;
        return false;
    }
    std::string path = rule.substr(0, eq);
    std::string kind = rule.substr(eq + 1);
    Fault fault;
    size_t star = kind.find('*');
    if (star != std::string::npos) {
        // The count after '*' must be a positive number; resize then strips it, e.g. "delay:200*3"
        // leaves kind "delay:200" with remaining 3.
        if (!ParseCount(kind.substr(star + 1), fault.remaining) || fault.remaining == 0) {
            error = "bad fault count in " + rule;
            return false;
        }
        kind.resize(star);
    }
    if (kind == "500") {
        fault.kind = FaultKind::ServerError;
    } else if (kind == "drop") {
        fault.kind = FaultKind::Drop;
    } else if (kind == "empty") {
        fault.kind = FaultKind::Empty;
    } else if (kind == "badxml") {
        fault.kind = FaultKind::BadXml;
    } else if (kind.rfind("delay:", 0) == 0 && ParseCount(kind.substr(6), fault.delayMs)) {
        fault.kind = FaultKind::Delay;
    } else {
        error = "unknown fault kind in " + rule + " (500, drop, empty, badxml, delay:MS)";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // A later rule for the same path replaces the earlier one.
    m_rules[path] = fault;
    return true;
}

std::optional<Fault> FaultPlan::Take(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto match = m_rules.find(path);
    if (match == m_rules.end()) {
        // The longest prefix rule wins.
        for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
            const std::string& key = it->first;
            if (key.back() != '*' || path.compare(0, key.size() - 1, key, 0, key.size() - 1) != 0) {
                continue;
            }
            if (match == m_rules.end() || key.size() > match->first.size()) {
                match = it;
            }
        }
    }
    // A counted rule that reaches 0 stays in the map but no longer fires; -1 is never decremented.
    if (match == m_rules.end() || match->second.remaining == 0) {
        return std::nullopt;
    }
    if (match->second.remaining > 0) {
        --match->second.remaining;
    }
    // A copy is returned after the decrement, so the last use of a counted rule reports remaining
    // 0.
    return match->second;
}

void FaultPlan::Sleep(int ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for releases the mutex while waiting and returns early once m_stopped is set; after
    // Stop every Sleep returns at once.
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopped; });
}

void FaultPlan::Stop() {
    {
        // The flag is set under the lock before notifying, so a waiter cannot miss it between
        // checking and waiting.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
}

}  // namespace qvserver
