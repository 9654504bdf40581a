// The scripted loopback server: accept, read one request, run the script, close.
#include "support/HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace qvtest {

namespace {

// Reads the request line, headers and a body of Content-Length bytes; false when the client went.
bool ReadRequest(int fd, HostileRequest& request) {
    // Bytes are read until the blank line ending the headers; the last recv may already carry part
    // of the body.
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    const size_t lineEnd = data.find("\r\n");
    const std::string line = data.substr(0, lineEnd);
    const size_t space = line.find(' ');
    const size_t secondSpace = line.find(' ', space + 1);
    // With no second space, npos - space - 1 is a huge length, so target runs to the end of the
    // line.
    request.method = line.substr(0, space);
    request.target = line.substr(space + 1, secondSpace - space - 1);
    // The headers exclude the request line and the blank line, e.g. "Host: x\r\nContent-Length:
    // 3".
    request.headers = data.substr(lineEnd + 2, headerEnd - lineEnd - 2);
    request.body = data.substr(headerEnd + 4);
    size_t length = 0;
    // Only these two exact spellings are looked for; when both appear, the second found wins.
    for (const char* name : {"Content-Length: ", "content-length: "}) {
        const size_t at = request.headers.find(name);
        if (at != std::string::npos) {
            length = std::strtoul(request.headers.c_str() + at + std::char_traits<char>::length(name), nullptr, 10);
        }
    }
    while (request.body.size() < length) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        request.body.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

bool HostileConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a client that already closed into a failed send instead of
        // a SIGPIPE that would end the test process.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool HostileConnection::Pause(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The sleep is taken in 5 ms steps so a server being destroyed cuts a script's pause short
    // within one step; false tells the script to stop.
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_stopping;
}

HostileServer::HostileServer(Script script) : m_script(std::move(script)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A zeroed address leaves port 0, so the kernel picks a free port and getsockname reads it
    // back into m_port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 64) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the hostile server cannot listen");
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

HostileServer::~HostileServer() {
    m_stopping = true;
    // The acceptor is joined before the listener is closed, so its poll and accept4 never see a
    // closed descriptor; the 50 ms poll timeout bounds how long that join waits.
    shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    close(m_listener);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (int fd : m_openFds) {
            // Shutting down the open sockets wakes any Serve blocked in recv or send; entries set
            // to -1 just make shutdown fail harmlessly.
            shutdown(fd, SHUT_RDWR);
        }
        // The threads are joined outside the lock because each Serve takes m_mutex before
        // returning; joining under it would deadlock.
        connections.swap(m_connections);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
}

std::string HostileServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

int HostileServer::Requests() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A target is recorded only after the whole request was read, before the script runs, so
    // Requests counts complete requests.
    return static_cast<int>(m_targets.size());
}

std::vector<std::string> HostileServer::Targets() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_targets;
}

std::string HostileServer::Reply(const std::string& body, int status, const std::string& extraHeaders) {
    // extraHeaders goes before the blank line, so each of its headers must end in "\r\n";
    // Reply("<a/>") carries Content-Length: 4.
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void HostileServer::Accept() {
    while (!m_stopping) {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        m_openFds.push_back(fd);
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void HostileServer::Serve(int fd) {
    HostileRequest request;
    if (ReadRequest(fd, request)) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_targets.push_back(request.target);
        }
        // The connection shares m_stopping, so the destructor reaches Pause in a running script.
        HostileConnection connection(fd, m_stopping);
        m_script(request, connection);
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    // Closing under the mutex and marking the entry -1 keeps the destructor from shutting down a
    // descriptor number the system may already have reused.
    shutdown(fd, SHUT_RDWR);
    close(fd);
    for (int& open : m_openFds) {
        if (open == fd) {
            open = -1;
        }
    }
}

}  // namespace qvtest
