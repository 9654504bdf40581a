// A canvas that measures by a fixed rule and records the drawing it is asked for.
#include "uikit/HeadlessCanvas.h"

#include <algorithm>

namespace uikit {

int HeadlessCanvas::CharWidth(wchar_t ch, int fontSize) {
    if (ch == L'\r' || ch == L'\n') return 0;
    // Adding 6 before dividing rounds 7s/12 to the nearest pixel: size 12 gives 90/12 = 7, size 14
    // gives 104/12 = 8.
    if (static_cast<unsigned long>(ch) < 0x80) return (7 * fontSize + 6) / 12;
    return fontSize;
}

Size HeadlessCanvas::MeasureText(const std::wstring& text, const FontSpec& font) {
    if (text.empty()) return {0, 0};
    int widest = 0;
    int line = 0;
    int lines = 1;
    for (wchar_t ch : text) {
        // Each LF closes a line, so a trailing LF adds an empty line, while CR adds zero width;
        // "ab\ncde" at size 12 measures 21 by 32.
        if (ch == L'\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        line += CharWidth(ch, font.size);
    }
    widest = std::max(widest, line);
    return {widest, lines * LineHeight(font.size)};
}

bool HeadlessCanvas::Record(OpKind kind, const Rect& rect, std::uint32_t color, std::wstring text,
                            const FontSpec& font) {
    // Drawing is clipped to the innermost clip, and an operation falling wholly outside it is not
    // recorded.
    Rect target = m_clips.empty() ? rect : rect.Intersect(m_clips.back());
    if (target.IsEmpty()) return false;
    m_ops.push_back({kind, target, color, std::move(text), font});
    return true;
}

void HeadlessCanvas::FillRect(const Rect& rect, std::uint32_t argb) { Record(OpKind::Fill, rect, argb, {}, {}); }

void HeadlessCanvas::DrawBorder(const Rect& rect, std::uint32_t argb, int width) {
    // Only a positive width records a border; the width itself is not kept.
    if (width > 0) Record(OpKind::Border, rect, argb, {}, {});
}

void HeadlessCanvas::DrawString(const Rect& rect, const std::wstring& text, const FontSpec& font, std::uint32_t argb,
                              unsigned) {
    // The style flags are ignored, and empty text records nothing.
    if (!text.empty()) Record(OpKind::Text, rect, argb, text, font);
}

void HeadlessCanvas::DrawImage(const Rect& controlRect, const ImageSpec& image) {
    Rect target = controlRect;
    if (image.hasDest) {
        // The image's destination is an offset inside the control's rectangle.
        target = {controlRect.left + image.dest.left, controlRect.top + image.dest.top,
                  controlRect.left + image.dest.right, controlRect.top + image.dest.bottom};
    }
    Record(OpKind::Image, target, 0, image.file, {});
}

void HeadlessCanvas::PushClip(const Rect& rect) {
    // Each clip is intersected with the one beneath it, so nested clips can only narrow.
    m_clips.push_back(m_clips.empty() ? rect : rect.Intersect(m_clips.back()));
}

void HeadlessCanvas::PopClip() {
    if (!m_clips.empty()) m_clips.pop_back();
}

}  // namespace uikit
