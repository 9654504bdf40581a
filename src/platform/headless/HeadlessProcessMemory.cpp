// Process memory from the kernel's status file.
#include "platform/ProcessMemory.h"

#include <fstream>
#include <string>

namespace platform {
namespace {

// A "Name:  123 kB" line of /proc/self/status, in bytes.
std::size_t StatusBytes(const char* name) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(name) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return static_cast<std::size_t>(std::stoull(line.substr(prefix.size()))) * 1024;
        }
    }
    return 0;
}

}  // namespace

std::size_t ResidentBytes() {
    return StatusBytes("VmRSS");
}

std::size_t PeakResidentBytes() {
    return StatusBytes("VmHWM");
}

}  // namespace platform
