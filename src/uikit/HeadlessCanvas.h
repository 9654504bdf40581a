// A canvas that draws nothing: it measures text by a fixed rule and records what would be drawn.
#pragma once

#include "uikit/Canvas.h"

#include <vector>

namespace uikit {

// Text measure (deterministic, independent of any installed font), for a font of size s pixels:
//   - every character below U+0080 is round(7 * s / 12) pixels wide (7 at the default size 12),
//   - every other character (CJK, fullwidth punctuation, ...) is s pixels wide (12 at size 12),
//   - a line is s + 4 pixels high (16 at size 12); each "\n" starts a new line; "\r" takes no
//     room; the width of several lines is that of the widest.
// Bold, italic and underline do not change the measure.
class HeadlessCanvas : public Canvas {
public:
    enum class OpKind { Fill, Border, Text, Image };
    struct Op {
        OpKind kind = OpKind::Fill;
        Rect rect;                 // clipped target rectangle
        std::uint32_t color = 0;
        std::wstring text;         // text, or the image file
        FontSpec font;
    };

    static int CharWidth(wchar_t ch, int fontSize);
    static int LineHeight(int fontSize) { return fontSize + 4; }

    void FillRect(const Rect& rect, std::uint32_t argb) override;
    void DrawBorder(const Rect& rect, std::uint32_t argb, int width) override;
    void DrawString(const Rect& rect, const std::wstring& text, const FontSpec& font, std::uint32_t argb,
                  unsigned style) override;
    void DrawImage(const Rect& controlRect, const ImageSpec& image) override;
    Size MeasureText(const std::wstring& text, const FontSpec& font) override;
    void PushClip(const Rect& rect) override;
    void PopClip() override;

    const std::vector<Op>& Ops() const { return m_ops; }
    void ClearOps() { m_ops.clear(); }

private:
    bool Record(OpKind kind, const Rect& rect, std::uint32_t color, std::wstring text, const FontSpec& font);

    std::vector<Op> m_ops;
    std::vector<Rect> m_clips;
};

}  // namespace uikit
