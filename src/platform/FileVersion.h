// The fixed file version of an executable file's version resource.
#pragma once

#include <string>

namespace platform {

// Fills `version` with "%d.%d.%d.%d" and returns true; false (version untouched) when the file does
// not exist or carries no version.
bool FileVersionText(const std::wstring& path, std::wstring& version);

}  // namespace platform
