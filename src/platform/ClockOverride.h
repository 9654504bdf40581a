// Fixed tick count and local time that test programs put in place of the real clocks, kept once for
// every backend.
#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>

namespace platform::clock_override {

std::optional<std::uint32_t> FixedTickCount();
std::optional<LocalTime> FixedLocalTime();
// nullopt restores the real clock.
void SetFixedTickCount(std::optional<std::uint32_t> ticks);
void SetFixedLocalTime(std::optional<LocalTime> time);

}  // namespace platform::clock_override
