// A small loopback HTTP server that answers as a broken or malicious vendor server would: each
// request is handed to a script that writes whatever bytes it likes, as slowly as it likes.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// One request as received: the request line's method and target, the headers and the body.
struct HostileRequest {
    std::string method;
    std::string target;
    std::string headers;
    std::string body;
};

// The connection a script answers on.
class HostileConnection {
public:
    explicit HostileConnection(int fd, const std::atomic<bool>& stopping) : m_fd(fd), m_stopping(stopping) {}
    // Writes all of `bytes`; false once the client has gone.
    bool Send(const std::string& bytes);
    // Waits, returning early (false) when the server is being destroyed.
    bool Pause(int milliseconds);

private:
    int m_fd;
    const std::atomic<bool>& m_stopping;
};

class HostileServer {
public:
    using Script = std::function<void(const HostileRequest&, HostileConnection&)>;

    // Serves every connection on its own thread, one request per connection.
    explicit HostileServer(Script script);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int Port() const { return m_port; }
    std::string BaseUrl() const;
    // How many requests arrived, and their targets in order.
    int Requests() const;
    std::vector<std::string> Targets() const;

    // A complete reply with status 200 (or `status`), the given body and its length.
    static std::string Reply(const std::string& body, int status = 200, const std::string& extraHeaders = "");

private:
    void Accept();
    void Serve(int fd);

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::vector<int> m_openFds;
    std::vector<std::string> m_targets;
};

}  // namespace qvtest
