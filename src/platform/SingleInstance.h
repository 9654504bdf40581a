// The named event that tells a second copy of the program that one is running.
#pragma once

#include <string>

namespace platform {

enum class NamedEventResult { Created, AlreadyExists, Failed };

// Creates an auto-reset, initially signalled event with that name. It is never closed: it lives
// as long as the process, so that later copies find it.
NamedEventResult CreateSingleInstanceEvent(const std::wstring& name);

}  // namespace platform
