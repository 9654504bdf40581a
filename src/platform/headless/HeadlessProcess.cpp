// Headless processes and shell open: recorded with a scripted result instead of run.
#include "platform/Process.h"

#include "platform/FileSystem.h"
#include "platform/headless/HeadlessSystem.h"

#include <mutex>

namespace platform {
namespace {

// State shared by every function in this file and guarded by `lock`. An empty `startResult` means
// each call decides from the file test; `shellResult` starts true. Both logs grow until
// ClearProcessLogs.
struct ProcessState {
    std::mutex lock;
    std::optional<bool> startResult;
    bool shellResult = true;
    std::vector<headless::ProcessCall> processes;
    std::vector<headless::ShellOpenCall> shellOpens;
};

ProcessState& State() {
    static ProcessState state;
    return state;
}

// The caller must already hold `state.lock`. This logs the open and returns the scripted shell
// result.
bool ShellOpen(ProcessState& state, const std::wstring& verb, const std::wstring& file,
               const std::wstring& parameters) {
    state.shellOpens.push_back({verb, file, parameters});
    return state.shellResult;
}

}  // namespace

bool StartProcess(const std::wstring& commandLine, const std::wstring& application) {
    // Decided before taking the lock: the file test does not touch this state.
    const bool runnable = application.empty() || FileExists(application);
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Without a script, `StartProcess(L"x", L"/no/such")` finds `runnable` false, logs the process
    // with `started` false, then logs a shell open with verb "open".
    const bool started = state.startResult.value_or(runnable);
    state.processes.push_back({commandLine, application, started});
    if (started)
        return true;
    // The shell result is ignored here, so a failed start returns false even when the scripted
    // shell open succeeds.
    ShellOpen(state, L"open", commandLine, application);
    return false;
}

bool OpenWithShell(const std::wstring& path) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The verb "Open" differs in case from the "open" of the StartProcess fallback, so the log
    // tells the two sources apart.
    return ShellOpen(state, L"Open", path, std::wstring());
}

namespace headless {

void ScriptStartProcessResult(std::optional<bool> started) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.startResult = started;
}

void ScriptShellOpenResult(bool opened) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.shellResult = opened;
}

// Returns a copy, so the caller can read it after the lock is released.
std::vector<ProcessCall> ProcessLog() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.processes;
}

std::vector<ShellOpenCall> ShellOpenLog() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.shellOpens;
}

// Empties both logs but leaves the scripted start and shell results as they are.
void ClearProcessLogs() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.processes.clear();
    state.shellOpens.clear();
}

}  // namespace headless
}  // namespace platform
