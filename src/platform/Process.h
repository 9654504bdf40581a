// Starting processes and opening documents with the shell.
#pragma once

#include <string>

namespace platform {

// Starts the command line without waiting (second text: the application name, or empty). On
// failure opens the command line with the shell, the second text as its parameters, and returns false.
bool StartProcess(const std::wstring& commandLine, const std::wstring& application = std::wstring());
// Opens a file or an address with the shell's "Open" verb.
bool OpenWithShell(const std::wstring& path);

}  // namespace platform
