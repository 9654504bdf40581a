// A progress bar.
#include "uikit/Progress.h"

#include "uikit/ControlHost.h"

#include <algorithm>

namespace uikit {

// A max below min is raised to min, so SetRange(10, 5) gives 10..10. The current value is clamped
// again and repaints only if it moves.
void Progress::SetRange(int min, int max) {
    m_min = min;
    m_max = std::max(min, max);
    SetValue(m_value);
}

void Progress::SetValue(int value) {
    value = std::clamp(value, m_min, m_max);
    if (value == m_value) return;
    m_value = value;
    Invalidate();
}

// An empty span gives a zero-width rect at the left edge. The product uses long long: width 200,
// range 0..100 and value 25 fill 50 pixels, and a vertical bar fills from the bottom.
Rect Progress::FilledRect() const {
    Rect r = GetRect();
    int span = m_max - m_min;
    if (span <= 0) return {r.left, r.top, r.left, r.bottom};
    long long done = m_value - m_min;
    if (m_horizontal) {
        r.right = r.left + static_cast<int>(r.Width() * done / span);
    } else {
        r.top = r.bottom - static_cast<int>(r.Height() * done / span);
    }
    return r;
}

void Progress::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"min") SetRange(ParseInt(value), m_max);
    else if (name == L"max") SetRange(m_min, ParseInt(value));
    else if (name == L"value") SetValue(ParseInt(value));
    else if (name == L"hor") m_horizontal = ParseBool(value);
    else if (name == L"forecolor") m_foreColor = ParseColor(value);
    Control::SetAttribute(name, value);
}

void Progress::PaintStatusImage(Canvas& canvas) {
    Rect filled = FilledRect();
    if (filled.IsEmpty()) return;
    if (m_foreColor) canvas.FillRect(filled, m_foreColor);
    ImageSpec fore = Image(L"foreimage");
    if (fore.IsEmpty()) return;
    if (Host()) fore.file = Host()->ResolveImage(fore.file);
    // The image is laid out on the whole control and clipped to the filled part, so it is revealed
    // rather than squeezed.
    canvas.PushClip(filled);
    canvas.DrawImage(GetRect(), fore);
    canvas.PopClip();
}

}  // namespace uikit
