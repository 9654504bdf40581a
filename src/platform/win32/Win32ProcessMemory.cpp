// Process memory from the system's counters of the process.
#include "platform/ProcessMemory.h"

#include <windows.h>
#include <psapi.h>

namespace platform {
namespace {

PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        counters = PROCESS_MEMORY_COUNTERS{};
    }
    return counters;
}

}  // namespace

std::size_t ResidentBytes() {
    return Counters().WorkingSetSize;
}

std::size_t PeakResidentBytes() {
    return Counters().PeakWorkingSetSize;
}

}  // namespace platform
