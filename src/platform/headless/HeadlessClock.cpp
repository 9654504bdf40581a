// Clocks on Linux: the monotonic clock as the tick count and the local wall-clock time, each fixable by tests.
#include "platform/Clock.h"

#include "platform/ClockOverride.h"
#include "platform/headless/HeadlessSystem.h"

#include <ctime>

namespace platform {

std::uint32_t TickCount() {
    if (const auto fixed = clock_override::FixedTickCount())
        return *fixed;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncated to 32 bits, so it wraps after about 49.7 days like the system tick count.
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

LocalTime NowLocal() {
    if (const auto fixed = clock_override::FixedLocalTime())
        return *fixed;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime time;
    time.year = parts.tm_year + 1900;
    time.month = parts.tm_mon + 1;
    time.day = parts.tm_mday;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec;
    time.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return time;
}

namespace headless {

void SetFixedLocalTime(std::optional<LocalTime> time) {
    clock_override::SetFixedLocalTime(time);
}

void SetFixedTickCount(std::optional<std::uint32_t> ticks) {
    clock_override::SetFixedTickCount(ticks);
}

}  // namespace headless
}  // namespace platform
