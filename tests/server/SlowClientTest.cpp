// Clients that are slow, stall, or send without end cannot starve the server or fill its memory,
// and a burst of connections is queued rather than reset.
#include "ServerClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace qvtest {
namespace {

// A connected loopback socket, closed when it goes.
struct RawConnection {
    int fd = -1;
    explicit RawConnection(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~RawConnection() {
        if (fd >= 0) {
            close(fd);
        }
    }
    bool Send(const std::string& bytes) { return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
    // Waits (at most `ms`) for the server to close the connection; true when it did.
    bool ClosedWithin(int ms) {
        char buffer[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) {
                return false;
            }
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return true;
            }
        }
    }
};

TEST(SlowClientTest, TricklingClientsDoNotStarveOthers) {
    ReferenceServer server(ReferenceServer::Options{}, {"--read-timeout", "5"});
    // More trickling clients than the HTTP library's default pool has workers, each sending one
    // byte of its request line now and then, well within any per-read time-out.
    std::atomic<bool> done{false};
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 12; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_GE(slow.back()->fd, 0);
        slow.back()->Send("P");
    }
    std::thread trickle([&] {
        while (!done) {
            for (auto& connection : slow) {
                connection->Send("O");
            }
            for (int i = 0; i < 20 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
    ServerClient client(server.Port());
    // Far longer than an answer takes; without free workers it never comes.
    client.Http().set_read_timeout(20, 0);
    const Reply login = client.Login(ReferenceServer::kAlice);
    done = true;
    trickle.join();
    EXPECT_TRUE(login.Valid());
    EXPECT_EQ(login.Value("login"), "1");
}

TEST(SlowClientTest, AStalledRequestIsDroppedAfterTheReadTimeOut) {
    ReferenceServer server(ReferenceServer::Options{}, {"--read-timeout", "1"});
    RawConnection stalled(server.Port());
    ASSERT_GE(stalled.fd, 0);
    ASSERT_TRUE(stalled.Send("POST /answer/list HTTP/1.1\r\nHost: x\r\n"));
    EXPECT_TRUE(stalled.ClosedWithin(20000));
}

TEST(SlowClientTest, ChunkedBodiesMeetTheSameLimit) {
    // The server may close the connection while the body is still being written.
    signal(SIGPIPE, SIG_IGN);
    ReferenceServer server;
    ServerClient client(server.Port());
    const std::string chunk(1024 * 1024, 'a');
    for (const char* method : {"POST", "PUT"}) {
        SCOPED_TRACE(method);
        size_t sent = 0;
        const auto provider = [&](size_t, httplib::DataSink& sink) {
            // 9 MiB in chunks, beyond the 8 MiB any body may have.
            if (sent >= 9) {
                sink.done();
                return true;
            }
            ++sent;
            return sink.write(chunk.data(), chunk.size());
        };
        const httplib::Result result =
            std::string(method) == "POST"
                ? client.Http().Post("/answer/list", provider, "application/x-www-form-urlencoded")
                : client.Http().Put("/answer/list", provider, "application/x-www-form-urlencoded");
        // Refused with 413, or cut off; never read in full.
        if (result) {
            EXPECT_EQ(result->status, 413);
        }
        EXPECT_LT(sent, 9u + 1u);
    }
}

TEST(SlowClientTest, ListensWithTheSystemBacklog) {
    ReferenceServer server;
    // The listening socket's queue length, as the system reports it (Send-Q of a listener).
    const std::string command = "ss -ltnH 'sport = :" + std::to_string(server.Port()) + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {0};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!read) {
        GTEST_SKIP() << "no socket statistics on this system";
    }
    unsigned received = 0;
    unsigned backlog = 0;
    char state[32];
    ASSERT_EQ(std::sscanf(line, "%31s %u %u", state, &received, &backlog), 3) << line;
    EXPECT_GE(backlog, 128u);
}

}  // namespace
}  // namespace qvtest
