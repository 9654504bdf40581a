// Launching and stopping the reference server as a child process.
#include "support/ReferenceServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

// The process environment, handed unchanged to execve so that every spawned server sees the same
// variables as the test process.
extern char** environ;

namespace qvtest {

namespace {

// Generous limits so that a loaded machine never fails a test; a healthy start takes milliseconds.
constexpr int kStartTimeoutMs = 20000;
// How long Stop waits after SIGTERM before it falls back to SIGKILL.
constexpr auto kStopTimeout = std::chrono::seconds(20);

// The pointers point into the strings of `args`, so `args` must outlive the result and stay
// unchanged; the list ends in nullptr as execve needs, so {"/bin/x", "--port", "0"} gives four
// entries.
std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Spawns the server with stdout on a pipe; returns the pid and the pipe's read end. The server ends
// with the test process: a test that crashes must not leave a server behind holding the test
// runner's output pipe open (the runner would then wait for it until its time-out).
pid_t Spawn(std::vector<std::string> args, int& readEnd) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the new program; only the copy that dup2 makes on
    // standard output loses the flag and survives exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Built before fork because allocating in the child between fork and exec is not
    // async-signal-safe.
    auto argv = Argv(args);
    // Taken before fork so the child can tell that its parent already died before PR_SET_PDEATHSIG
    // took effect: getppid then no longer matches.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent || dup2(fds[1], STDOUT_FILENO) < 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), environ);
        // Reached only when execve fails; 127 is what WaitExit or Stop then reports.
        _exit(127);
    }
    // The parent drops its write end so that reading sees end of file once the child's copy
    // closes.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + args[0]);
    }
    readEnd = fds[0];
    return pid;
}

// Reads until end of file (admin commands) or the first line (the server's announcement).
std::string ReadOutput(int fd, bool firstLineOnly, int timeoutMs) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!(firstLineOnly && out.find('\n') != std::string::npos)) {
        // Recomputed on every pass so that all reads together stay within timeoutMs.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buf[512];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// Blocks until the child ends; like a shell it reports death by a signal as 128 plus the signal,
// so SIGTERM gives 143, and -1 when waitpid fails.
int WaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

const ReferenceAccount ReferenceServer::kAdmin{"admin", "acme", "admin-pw", true};
const ReferenceAccount ReferenceServer::kAlice{"alice", "acme", "alice-pw", false};
const ReferenceAccount ReferenceServer::kBob{"bob", "acme", "bob-pw", false};
const ReferenceAccount ReferenceServer::kWang{"王五", "acme", "密码五", false};
const ReferenceAccount ReferenceServer::kCarol{"carol", "globex", "carol-pw", true};

// Also the order of the add-user lines in the seed script.
std::vector<ReferenceAccount> ReferenceServer::Accounts() { return {kAdmin, kAlice, kBob, kWang, kCarol}; }

std::string ReferenceServer::BinaryPath() { return QV_REFERENCE_SERVER_PATH; }

ReferenceServer::ReferenceServer() : ReferenceServer(Options{}) {}

ReferenceServer::ReferenceServer(Options options) : ReferenceServer(std::move(options), {}) {}

ReferenceServer::ReferenceServer(Options options, std::vector<std::string> extraArgs)
    : m_options(std::move(options)), m_extraArgs(std::move(extraArgs)) {
    // One batch run seeds everything: each separate run would pay for opening and syncing the store.
    std::string script = "add-company\tacme\tAcme\nadd-company\tglobex\tGlobex\n";
    // One tab-separated command per line, after the two add-company lines; kAdmin gives
    // "add-user\tadmin@acme\tadmin-pw\t--admin\n".
    for (const auto& a : Accounts()) {
        script += "add-user\t" + a.Login() + "\t" + a.password + (a.admin ? "\t--admin\n" : "\n");
    }
    if (m_options.sample) {
        script += "load-sample\t" + kAdmin.Login() + "\n";
    }
    m_data.Write("seed.txt", script);
    // Seeding runs as a separate admin process before Start, so no server is running on the data
    // directory yet.
    if (Admin({"batch", m_data.File("seed.txt")}) != 0) {
        throw std::runtime_error("seeding the reference server failed");
    }
    Start();
}

ReferenceServer::~ReferenceServer() { Stop(); }

// Does nothing while a child is running; otherwise it reuses the same data directory with the
// current fault rules.
void ReferenceServer::Start() {
    if (m_pid > 0) {
        return;
    }
    // Port 0 lets the server choose a free port, which it reports on its first line of output.
    std::vector<std::string> args{BinaryPath(), "--data", m_data.Path(), "--port", "0", "--trace",
                                  m_data.File("trace.log")};
    for (const auto& f : m_options.faults) {
        args.push_back("--fault");
        args.push_back(f);
    }
    if (!m_options.clock.empty()) {
        args.push_back("--clock");
        args.push_back(m_options.clock);
    }
    args.insert(args.end(), m_extraArgs.begin(), m_extraArgs.end());
    m_pid = Spawn(args, m_stdout);
    std::string line = ReadOutput(m_stdout, true, kStartTimeoutMs);
    const std::string prefix = "listening on ";
    // rfind at position 0 only tests for the prefix; on a time-out the line is empty, and Stop
    // reaps the child before the throw.
    if (line.rfind(prefix, 0) != 0) {
        Stop();
        throw std::runtime_error("the reference server did not start: " + line);
    }
    // "listening on 40123\n" gives 40123, since atoi stops at the newline.
    m_port = std::atoi(line.c_str() + prefix.size());
}

// Returns 0 when no child is running, including a second call; otherwise it polls every 2 ms
// without blocking until the child exits or the deadline passes.
int ReferenceServer::Stop() {
    if (m_pid <= 0) {
        return 0;
    }
    kill(m_pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    int result = -1;
    while (true) {
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            result = WaitExit(m_pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(m_stdout);
    m_stdout = -1;
    // Cleared so that Start can launch again; m_port keeps the old value until then.
    m_pid = -1;
    return result;
}

std::string ReferenceServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string ReferenceServer::Trace() const { return m_data.Read("trace.log"); }

// Uses the same binary and data directory but no port; reads standard output until end of file,
// then reaps the child.
int ReferenceServer::Admin(const std::vector<std::string>& args, std::string* output) const {
    std::vector<std::string> full{BinaryPath(), "--data", m_data.Path()};
    full.insert(full.end(), args.begin(), args.end());
    int readEnd = -1;
    pid_t pid = Spawn(full, readEnd);
    std::string out = ReadOutput(readEnd, false, kStartTimeoutMs);
    close(readEnd);
    if (output) {
        *output = out;
    }
    return WaitExit(pid);
}

}  // namespace qvtest
