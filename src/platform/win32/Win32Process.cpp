// Starting processes on Windows: CreateProcessW first, the shell's "open" when that fails.
#include "platform/Process.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

namespace platform {
namespace {

// ShellExecuteW reports success with a value above 32.
bool ShellSucceeded(HINSTANCE result) {
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

bool StartProcess(const std::wstring& commandLine, const std::wstring& application) {
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::vector<wchar_t> command(commandLine.begin(), commandLine.end());
    command.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWDEFAULT;
    PROCESS_INFORMATION process{};
    const wchar_t* name = application.empty() ? nullptr : application.c_str();
    if (CreateProcessW(name, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
    ShellExecuteW(nullptr, L"open", commandLine.c_str(), name, nullptr, SW_SHOWNORMAL);
    return false;
}

bool OpenWithShell(const std::wstring& path) {
    return ShellSucceeded(ShellExecuteW(nullptr, L"Open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace platform
