// Fixed tick count and local time for test programs, shared by every backend's clock.
#include "platform/ClockOverride.h"

#include <mutex>

namespace platform::clock_override {
namespace {

// One mutex guards both values; an empty optional means no fixed value is set.
struct ClockState {
    std::mutex lock;
    std::optional<LocalTime> fixedTime;
    std::optional<std::uint32_t> fixedTicks;
};

// The function-local static is built on its first call, so it exists before any caller uses it,
// whatever the order of static initialisation.
ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

// The value is copied out while the lock is held, so a concurrent setter never yields a
// half-written value.
std::optional<std::uint32_t> FixedTickCount() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.fixedTicks;
}

std::optional<LocalTime> FixedLocalTime() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.fixedTime;
}

void SetFixedTickCount(std::optional<std::uint32_t> ticks) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.fixedTicks = ticks;
}

void SetFixedLocalTime(std::optional<LocalTime> time) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.fixedTime = time;
}

}  // namespace platform::clock_override
