// Drawing surface of a skin window: fills, text, images and text measurement.
#pragma once

#include "uikit/Attributes.h"
#include "uikit/Geometry.h"

#include <cstdint>
#include <string>

namespace uikit {

// A font of the skin's font table; `size` is the character height in pixels.
struct FontSpec {
    std::wstring name;
    int size = 12;
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

// Text layout flags (combinable).
enum TextStyle : unsigned {
    kTextLeft = 0,
    kTextCenter = 1u << 0,
    kTextRight = 1u << 1,
    kTextTop = 0,
    kTextVCenter = 1u << 2,
    kTextBottom = 1u << 3,
    kTextSingleLine = 1u << 4,
    kTextEndEllipsis = 1u << 5,
    kTextWordBreak = 1u << 6,
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void FillRect(const Rect& rect, std::uint32_t argb) = 0;
    virtual void DrawBorder(const Rect& rect, std::uint32_t argb, int width) = 0;
    virtual void DrawString(const Rect& rect, const std::wstring& text, const FontSpec& font, std::uint32_t argb,
                          unsigned style) = 0;
    // `image.file` is already resolved against the skin folder; `controlRect` is the control's
    // rectangle, into which `image.dest` (when given) places the picture.
    virtual void DrawImage(const Rect& controlRect, const ImageSpec& image) = 0;
    // Size of the text on one line, or of its lines stacked when it holds line breaks.
    virtual Size MeasureText(const std::wstring& text, const FontSpec& font) = 0;
    // Restricts drawing to `rect` (intersected with the current clip) until the matching PopClip.
    virtual void PushClip(const Rect& rect) = 0;
    virtual void PopClip() = 0;
};

}  // namespace uikit
