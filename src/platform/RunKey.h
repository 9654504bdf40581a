// The machine's log-on Run registry key, read to tell whether the program starts at log-on.
#pragma once

#include <string>

namespace platform {

enum class RunKeyRead { KeyUnavailable, ValueMissing, Found };

// Reads the value `name` of the machine-wide Run key (the 64-bit view on a 64-bit system) as
// narrow text in the ANSI code page, at most 260 bytes.
RunKeyRead ReadRunKeyValue(const std::wstring& name, std::string& data);

}  // namespace platform
