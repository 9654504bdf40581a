// Clocks on Linux: the monotonic clock as the tick count and the local wall-clock time, each fixable by tests.
#include "platform/Clock.h"

#include "platform/headless/HeadlessSystem.h"

#include <ctime>
#include <mutex>

namespace platform {
namespace {

struct ClockState {
    std::mutex lock;
    std::optional<LocalTime> fixedTime;
    std::optional<std::uint32_t> fixedTicks;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

std::uint32_t TickCount() {
    {
        auto& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.fixedTicks)
            return *state.fixedTicks;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncated to 32 bits, so it wraps after about 49.7 days like the system tick count.
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

LocalTime NowLocal() {
    {
        auto& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.fixedTime)
            return *state.fixedTime;
    }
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
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.fixedTime = time;
}

void SetFixedTickCount(std::optional<std::uint32_t> ticks) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.fixedTicks = ticks;
}

}  // namespace headless
}  // namespace platform
