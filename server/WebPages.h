// The server's web pages shown by the program or the system browser: forwarding of a logged-in
// user, user management, bulk import, customer notes, welcome, featured, password and sign-up pages,
// help, the two search pages and the banner. Pages talk to the program through its script objects
// ("StartLogin", "OnClose", "ResizeDialog", "doRefresh") and the note page offers "changeCustomer".
#pragma once

#include "HttpRoutes.h"
#include "KnowledgeStore.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qvserver {

// Browser sessions opened by "/url"; kept in memory only.
class Sessions {
public:
    std::string Open(const Account& account);
    std::optional<Account> Find(const std::string& token);

private:
    struct Entry {
        Account account;
        std::chrono::steady_clock::time_point expires;
    };
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

// Name of the session cookie.
inline constexpr const char* kSessionCookie = "qvsid";

void RegisterPages(HttpRoutes& routes, KnowledgeStore& store, Sessions& sessions);

}  // namespace qvserver
