// The machine's log-on Run registry key: read to tell whether the program starts at log-on, written
// and cleared by the launcher beside the program.
#pragma once

#include <string>

namespace platform {

enum class RunKeyRead { KeyUnavailable, ValueMissing, Found };

// Reads the value `name` of the machine-wide Run key (the 64-bit view on a 64-bit system) as
// narrow text in the ANSI code page, at most 260 bytes.
RunKeyRead ReadRunKeyValue(const std::wstring& name, std::string& data);
// Stores `data` (narrow text in the ANSI code page) as the string value `name` of that key, in the
// same view the read uses; false when the key cannot be opened or written.
bool WriteRunKeyValue(const std::wstring& name, const std::string& data);
// Removes the value `name`; true also when it was not there, false when the key cannot be opened or
// the value not removed.
bool DeleteRunKeyValue(const std::wstring& name);

}  // namespace platform
