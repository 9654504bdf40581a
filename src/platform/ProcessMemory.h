// How much memory the running process holds: what benchmarks report.
#pragma once

#include <cstddef>

namespace platform {

// Bytes of the process's memory now in physical memory (its working set); 0 when unknown.
std::size_t ResidentBytes();
// The most the process has held in physical memory since it started; 0 when unknown.
std::size_t PeakResidentBytes();

}  // namespace platform
