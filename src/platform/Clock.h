// Time sources: a millisecond tick count and the local wall-clock time.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Milliseconds since an arbitrary start (the system tick count); wraps like the 32-bit original.
std::uint32_t TickCount();
LocalTime NowLocal();

}  // namespace platform
