// Test control of the headless system services: processes, shell open, file versions, adapters, clock.
#pragma once

#include "platform/Clock.h"
#include "platform/Network.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::headless {

// Processes are never really started: every StartProcess is recorded with the result it gave.
struct ProcessCall {
    std::wstring commandLine;
    std::wstring application;
    bool started = false;
};
// Every shell open, from OpenWithShell (verb "Open") or the fallback of a failed StartProcess
// (verb "open", the command line as the file and the application text as its parameters).
struct ShellOpenCall {
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
};

// Without a script, a process starts unless an application name is given that is not an existing
// file (as the system refuses to run it); a scripted value decides every later call until cleared.
void ScriptStartProcessResult(std::optional<bool> started);
// Result of every later shell open (true by default).
void ScriptShellOpenResult(bool opened);
std::vector<ProcessCall> ProcessLog();
std::vector<ShellOpenCall> ShellOpenLog();
void ClearProcessLogs();

// The version text FileVersionText reports for exactly this path; std::nullopt removes it. Paths
// without an entry have no version.
void SetFileVersion(const std::wstring& path, std::optional<std::wstring> version);
void ClearFileVersions();

// A fixed adapter list instead of the machine's interfaces; std::nullopt returns to the real ones.
void ScriptNetworkAdapters(std::optional<std::vector<NetworkAdapter>> adapters);

// Fixed values for NowLocal and TickCount; std::nullopt returns to the real clocks.
void SetFixedLocalTime(std::optional<LocalTime> time);
void SetFixedTickCount(std::optional<std::uint32_t> ticks);

// Every script, table, log and fixed value above back to its default.
void ResetSystem();

}  // namespace platform::headless
