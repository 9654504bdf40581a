// Clocks on Windows: the system tick count and the local time, each replaceable by test programs.
#include "platform/Clock.h"

#include "platform/ClockOverride.h"
#include "platform/win32/Win32Overrides.h"

#include <windows.h>

namespace platform {

std::uint32_t TickCount() {
    if (const auto fixed = clock_override::FixedTickCount())
        return *fixed;
    return GetTickCount();
}

LocalTime NowLocal() {
    if (const auto fixed = clock_override::FixedLocalTime())
        return *fixed;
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
    clock_override::SetFixedLocalTime(time);
}

void OverrideTickCount(std::optional<std::uint32_t> ticks) {
    clock_override::SetFixedTickCount(ticks);
}

}  // namespace win32
}  // namespace platform
