// The crash-dump handler: writes a dump named by a GUID with ".dmp" into a directory on a crash.
#pragma once

#include <string>

namespace platform {

// Covers unhandled exceptions, invalid-parameter reports and pure virtual calls. False when the
// handler could not be installed.
bool InstallCrashDumpHandler(const std::wstring& directory);
void RemoveCrashDumpHandler();

}  // namespace platform
