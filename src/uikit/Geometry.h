// Points, sizes and rectangles in window client pixels, shared by controls, layout and canvases:
// the platform's own types, so that values pass between the two layers unconverted.
#pragma once

#include "platform/Types.h"

namespace uikit {

// Rect also carries the four margins of "padding", "inset" and "corner" values (left, top, right,
// bottom).
using platform::Point;
using platform::Rect;
using platform::Size;

}  // namespace uikit
