// Helpers shared by the benchmark programs.
#include "support/BenchSupport.h"

#include <fstream>
#include <string>
#include <unistd.h>

namespace qvbench {

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace qvbench
