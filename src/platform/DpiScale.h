// Screen scaling: sizes made for a 96-dpi screen (100 %) in pixels of the screen the program runs on.
#pragma once

#include "platform/Types.h"

namespace platform {

// The dots per inch a size in a skin or in the code is made for.
constexpr int kBaseDpi = 96;

class DpiScale {
public:
    // A screen of `dpi` dots per inch; anything below 1 counts as 96.
    explicit DpiScale(int dpi = kBaseDpi) : m_dpi(dpi > 0 ? dpi : kBaseDpi) {}

    int Dpi() const { return m_dpi; }
    // 100, 125, 150, ...: the scale as the system's display settings name it.
    int Percent() const { return Scale(100); }
    bool IsIdentity() const { return m_dpi == kBaseDpi; }

    // `pixels` at 96 dpi on this screen, rounded to the nearest pixel (halves away from zero), so that
    // sizes and positions stay consistent: a 22-pixel row at 125 % is 28 pixels, ten of them 275.
    int Scale(int pixels) const {
        const long long scaled = static_cast<long long>(pixels) * m_dpi;
        return static_cast<int>(scaled >= 0 ? (scaled + kBaseDpi / 2) / kBaseDpi : -((-scaled + kBaseDpi / 2) / kBaseDpi));
    }
    Size Scale(Size size) const { return {Scale(size.cx), Scale(size.cy)}; }
    Rect Scale(const Rect& rect) const { return {Scale(rect.left), Scale(rect.top), Scale(rect.right), Scale(rect.bottom)}; }

private:
    int m_dpi;
};

// The scale of the primary screen as the program sees it: the system's DPI on Windows (the program
// declares itself DPI-aware, so the system does not stretch its windows), 100 % on the headless desktop.
DpiScale ScreenScale();

}  // namespace platform
