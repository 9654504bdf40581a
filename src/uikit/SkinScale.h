// Skin values in pixels of the screen: numbers in a skin are made for 100 % (96 dpi) and are scaled
// to the screen's DPI as the skin is read, so that layout, hit testing and painting all work in
// screen pixels.
#pragma once

#include "platform/DpiScale.h"

#include <string>

namespace uikit {

// The value of attribute `name` with its pixel numbers scaled: positions, sizes, paddings, insets,
// border widths, row heights, the window's size and caption area, and the `dest` rectangle inside
// an image attribute (the picture is stretched to it; `source` and `corner` stay in the picture's
// own pixels). Other attributes, and anything at 100 %, come back unchanged.
std::wstring ScaledAttribute(const std::wstring& name, const std::wstring& value, const platform::DpiScale& scale);

}  // namespace uikit
