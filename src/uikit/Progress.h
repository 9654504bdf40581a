// A progress bar.
#pragma once

#include "uikit/Control.h"

#include <string>

namespace uikit {

// A bar filled in proportion to value between "min" and "max" (0 and 100 by default);
// "forecolor" or "foreimage" draws the filled part, "hor"="false" fills bottom-up.
class Progress : public Control {
public:
    std::wstring ClassName() const override { return L"Progress"; }

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Value() const { return m_value; }
    void SetRange(int min, int max);
    // Clamped to the range.
    void SetValue(int value);
    // The filled part of the control's rectangle.
    Rect FilledRect() const;

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    void PaintStatusImage(Canvas& canvas) override;

private:
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    bool m_horizontal = true;
    std::uint32_t m_foreColor = 0;
};

}  // namespace uikit
