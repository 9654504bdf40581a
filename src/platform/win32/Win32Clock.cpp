// Clocks on Windows: the system tick count and the local time, each replaceable by test programs.
#include "platform/Clock.h"

#include "platform/win32/Win32Overrides.h"

#include <windows.h>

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
    return GetTickCount();
}

LocalTime NowLocal() {
    {
        auto& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.fixedTime)
            return *state.fixedTime;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LocalTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    time.millisecond = now.wMilliseconds;
    return time;
}

namespace win32 {

void OverrideLocalTime(std::optional<LocalTime> time) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.fixedTime = time;
}

void OverrideTickCount(std::optional<std::uint32_t> ticks) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.fixedTicks = ticks;
}

}  // namespace win32
}  // namespace platform
