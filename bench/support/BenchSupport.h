// Helpers shared by the benchmark programs.
#pragma once

#include <cstddef>

namespace qvbench {

// Resident set size of this process in bytes (0 where it cannot be read).
std::size_t ResidentBytes();

}  // namespace qvbench
