// quorvin-server: serves the client's protocol, web pages and update check on 127.0.0.1, or runs
// one administration sub-command against the data directory.
#include "AdminCommands.h"
#include "ApiRoutes.h"
#include "FaultPlan.h"
#include "HttpRoutes.h"
#include "KnowledgeStore.h"
#include "Markup.h"
#include "WebPages.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qvserver;

// Connections served at once. Each holds a worker for as long as its client takes to send a
// request, so slow or stalled clients must not be able to take them all.
constexpr int kDefaultWorkers = 64;
// How long, in seconds, a worker waits for the next bytes of a request (or for the next request on
// a kept-alive connection) before giving the connection up.
constexpr int kDefaultReadTimeout = 5;

const char* const kUsage =
    "usage:\n"
    "  quorvin-server --data DIR [--port N] [--fault PATH=KIND[*COUNT]]... [--trace FILE] [--clock STAMP]\n"
    "                 [--workers N] [--read-timeout SECONDS]\n"
    "  quorvin-server --data DIR add-company ID [NAME]\n"
    "  quorvin-server --data DIR add-user USER@COMPANY PASSWORD [--admin]\n"
    "  quorvin-server --data DIR set-password USER@COMPANY PASSWORD\n"
    "  quorvin-server --data DIR load-sample USER@COMPANY\n"
    "  quorvin-server --data DIR load-answers USER@COMPANY FILE\n"
    "  quorvin-server --data DIR set KEY VALUE\n"
    "  quorvin-server --data DIR set-update VERSION INSTALLER\n"
    "  quorvin-server --data DIR stats\n"
    "  quorvin-server --data DIR batch FILE   (one command per line, words separated by tabs)\n"
    "fault kinds: 500, drop, empty, badxml, delay:MS\n";

struct Options {
    std::string dataDir;
    int port = 0;
    std::string trace;
    std::string clock;
    std::vector<std::string> faults;
    int workers = kDefaultWorkers;
    int readTimeout = kDefaultReadTimeout;
    std::string command;
    std::vector<std::string> args;
};

int Usage(const std::string& problem) {
    std::cerr << "quorvin-server: " << problem << "\n" << kUsage;
    return 2;
}

// A positive decimal number of at most six digits.
bool ParseCount(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::atoi(text.c_str());
    return value > 0;
}

bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::atoi(text.c_str());
    return port <= 65535;
}

// Options come first; the first word that is not an option starts a sub-command.
int ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (!options.command.empty()) {
            options.args.push_back(arg);
        } else if (arg == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!ParsePort(argv[++i], options.port)) {
                return Usage("bad port " + std::string(argv[i]));
            }
        } else if (arg == "--fault" && hasValue) {
            options.faults.push_back(argv[++i]);
        } else if (arg == "--workers" && hasValue) {
            if (!ParseCount(argv[++i], options.workers)) {
                return Usage("bad worker count " + std::string(argv[i]));
            }
        } else if (arg == "--read-timeout" && hasValue) {
            if (!ParseCount(argv[++i], options.readTimeout)) {
                return Usage("bad read time-out " + std::string(argv[i]));
            }
        } else if (arg == "--trace" && hasValue) {
            options.trace = argv[++i];
        } else if (arg == "--clock" && hasValue) {
            options.clock = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 1;
        } else if (arg.rfind("--", 0) != 0 && IsAdminCommand(arg)) {
            options.command = arg;
        } else {
            return Usage("unexpected argument " + arg);
        }
    }
    if (options.dataDir.empty()) {
        return Usage("--data DIR is required");
    }
    return 0;
}

int Serve(KnowledgeStore& store, const Options& options) {
    FaultPlan faults;
    for (const auto& rule : options.faults) {
        std::string error;
        if (!faults.Add(rule, error)) {
            return Usage(error);
        }
    }
    // Signals are taken by one thread with sigwait, so no handler runs inside the HTTP library.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    httplib::Server http;
    http.set_payload_max_length(kMaxBody);
    const int workers = options.workers;
    http.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
    http.set_read_timeout(options.readTimeout, 0);
    http.set_keep_alive_timeout(options.readTimeout);
    // The HTTP library listens with a backlog of 5, which resets connections of a burst of clients
    // before a worker could take them; the socket is found here and listened on again with the
    // system's backlog once it is bound.
    int listener = -1;
    http.set_socket_options([&listener](socket_t sock) {
        httplib::default_socket_options(sock);
        listener = sock;
    });
    // A body sent in chunks carries no length the library could check: only POST routes read bodies
    // (counting them against kMaxBody), so any other request announcing chunks is refused unread.
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "POST" || !IsChunked(req)) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        res.status = 413;
        res.set_header("Connection", "close");
        SendXml(res, XmlReply().Element("return", -1).Element("errinfo", "请求过大").Document());
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        std::string message = res.status == 413 ? "请求过大" : res.status == 404 ? "页面不存在" : "请求无效";
        SendXml(res, XmlReply().Element("return", -1).Element("errinfo", message).Document());
        return httplib::Server::HandlerResponse::Handled;
    }));
    HttpRoutes routes(http, faults, options.trace);
    Sessions sessions;
    RegisterApi(routes, store);
    RegisterPages(routes, store, sessions);

    int port = options.port;
    if (port == 0) {
        port = http.bind_to_any_port("127.0.0.1");
    } else if (!http.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port < 0 || listener < 0 || listen(listener, SOMAXCONN) != 0) {
        std::cerr << "quorvin-server: cannot listen on 127.0.0.1:" << options.port << std::endl;
        return 1;
    }
    std::printf("listening on %d\n", port);
    std::fflush(stdout);

    std::atomic<bool> finished{false};
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        faults.Stop();
        // A signal can arrive before the accept loop runs, when stopping would do nothing yet.
        while (!finished) {
            if (http.is_running()) {
                http.stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    bool ok = http.listen_after_bind();
    finished = true;
    // Wakes the watcher when the server ended on its own; harmless when it is already past sigwait.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int rc = ParseOptions(argc, argv, options); rc != 0) {
        return rc == 1 ? 0 : rc;
    }
    try {
        std::filesystem::create_directories(options.dataDir);
        KnowledgeStore store(options.dataDir, options.clock);
        if (!options.command.empty()) {
            return RunAdminCommand(store, options.command, options.args);
        }
        return Serve(store, options);
    } catch (const std::exception& e) {
        std::cerr << "quorvin-server: " << e.what() << std::endl;
        return 1;
    }
}
