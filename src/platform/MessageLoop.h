// The message loop and nested modal loops of the UI thread.
#pragma once

#include <functional>

namespace platform {

// Handles messages until the quit message arrives; returns its exit code.
int RunMessageLoop();

// Handles messages until `done` answers true (checked before waiting and after every message) and
// returns true. When the quit message arrives first, it is posted again for the outer loop and
// false is returned. Modal windows run their loop with this.
// Messages posted before the quit message may or may not be handled before it: Windows hands the
// quit out only once no posted message waits, the headless desktop keeps posting order.
bool RunModalLoop(const std::function<bool()>& done);

// Handles the messages already waiting, without blocking; false when the quit message was among
// them (it stays queued for the loop).
bool PumpPendingMessages();

}  // namespace platform
