// The primary screen's size and its work area (the screen less the task bar).
#pragma once

#include "platform/Types.h"

namespace platform {

Size ScreenSize();
// In screen coordinates.
Rect WorkArea();

}  // namespace platform
