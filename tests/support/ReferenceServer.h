// Starts the reference server (quorvin-server) on an ephemeral loopback port with seeded accounts,
// for tests that talk to a real server over HTTP; stops it cleanly when destroyed.
#pragma once

#include "support/TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace qvtest {

struct ReferenceAccount {
    std::string user;
    std::string company;
    std::string password;  // UTF-8; the client hashes its GBK bytes
    bool admin = false;

    std::string Login() const { return user + "@" + company; }
};

class ReferenceServer {
public:
    struct Options {
        std::vector<std::string> faults;  // "--fault" rules such as "/answer/list=500*1"
        std::string clock;                // "--clock" start stamp for predictable change times
        bool sample = false;              // load the sample knowledge base for admin@acme
    };

    // Seeded accounts: admin@acme (administrator), alice@acme, bob@acme, 王五@acme (non-ASCII name
    // and password) and carol@globex (administrator of another company).
    static const ReferenceAccount kAdmin;
    static const ReferenceAccount kAlice;
    static const ReferenceAccount kBob;
    static const ReferenceAccount kWang;
    static const ReferenceAccount kCarol;
    static std::vector<ReferenceAccount> Accounts();

    ReferenceServer();
    explicit ReferenceServer(Options options);
    // With further command-line options, such as {"--read-timeout", "1"}.
    ReferenceServer(Options options, std::vector<std::string> extraArgs);
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT", the server base URL for the client.
    std::string BaseUrl() const;
    std::string DataDir() const { return m_data.Path(); }

    // Stops with SIGTERM and waits; returns the exit status (0 for a clean stop).
    int Stop();
    // Starts again on the same data (a new port), optionally with other fault rules.
    void Start();
    void SetFaults(std::vector<std::string> faults) { m_options.faults = std::move(faults); }

    // Every request received so far, one line each: method, target and the form body as sent.
    std::string Trace() const;

    // Runs an administration sub-command (for example {"stats"}) on the data directory; returns
    // the exit status and, when asked, what it printed.
    int Admin(const std::vector<std::string>& args, std::string* output = nullptr) const;

    static std::string BinaryPath();

private:
    Options m_options;
    std::vector<std::string> m_extraArgs;
    TempDir m_data;
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_port = 0;
};

}  // namespace qvtest
