// Windows painting of skinned windows with GDI: colours, borders, text and text measurement,
// double-buffered per paint message.
#include "uikit/WindowCanvas.h"

#include "uikit/ControlHost.h"

#include <windows.h>

#include <map>
#include <tuple>
#include <vector>

namespace uikit {
namespace {

HWND ToHwnd(platform::NativeWnd wnd) { return reinterpret_cast<HWND>(wnd); }
COLORREF ToColorRef(std::uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }
bool IsTransparent(std::uint32_t argb) { return (argb >> 24) == 0; }
RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A GDI canvas over a device context that the owner may switch (a memory DC for measuring
// between paints, the back buffer while painting). Images are not drawn yet.
class GdiCanvas : public Canvas {
public:
    GdiCanvas() : m_measureDc(CreateCompatibleDC(nullptr)), m_dc(m_measureDc) {}
    ~GdiCanvas() override {
        for (auto& entry : m_fonts) DeleteObject(entry.second);
        DeleteDC(m_measureDc);
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void Target(HDC dc) {
        m_dc = dc ? dc : m_measureDc;
        m_clips.clear();
    }

    void FillRect(const Rect& rect, std::uint32_t argb) override {
        if (IsTransparent(argb) || rect.IsEmpty()) return;
        HBRUSH brush = CreateSolidBrush(ToColorRef(argb));
        RECT r = ToRect(rect);
        ::FillRect(m_dc, &r, brush);
        DeleteObject(brush);
    }

    void DrawBorder(const Rect& rect, std::uint32_t argb, int width) override {
        if (IsTransparent(argb) || width <= 0) return;
        FillRect({rect.left, rect.top, rect.right, rect.top + width}, argb);
        FillRect({rect.left, rect.bottom - width, rect.right, rect.bottom}, argb);
        FillRect({rect.left, rect.top, rect.left + width, rect.bottom}, argb);
        FillRect({rect.right - width, rect.top, rect.right, rect.bottom}, argb);
    }

    void DrawString(const Rect& rect, const std::wstring& text, const FontSpec& font, std::uint32_t argb,
                  unsigned style) override {
        if (text.empty() || rect.IsEmpty()) return;
        HGDIOBJ old = SelectObject(m_dc, FontFor(font));
        SetBkMode(m_dc, TRANSPARENT);
        SetTextColor(m_dc, ToColorRef(argb));
        UINT format = DT_NOPREFIX;
        if (style & kTextCenter) format |= DT_CENTER;
        if (style & kTextRight) format |= DT_RIGHT;
        if (style & kTextSingleLine) {
            format |= DT_SINGLELINE;
            if (style & kTextVCenter) format |= DT_VCENTER;
            if (style & kTextBottom) format |= DT_BOTTOM;
        }
        if (style & kTextEndEllipsis) format |= DT_END_ELLIPSIS;
        if (style & kTextWordBreak) format |= DT_WORDBREAK;
        RECT r = ToRect(rect);
        ::DrawTextW(m_dc, text.c_str(), static_cast<int>(text.size()), &r, format);
        SelectObject(m_dc, old);
    }

    void DrawImage(const Rect&, const ImageSpec&) override {}

    Size MeasureText(const std::wstring& text, const FontSpec& font) override {
        if (text.empty()) return {0, 0};
        HGDIOBJ old = SelectObject(m_measureDc, FontFor(font));
        RECT r{0, 0, 0, 0};
        ::DrawTextW(m_measureDc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
        SelectObject(m_measureDc, old);
        return {r.right - r.left, r.bottom - r.top};
    }

    void PushClip(const Rect& rect) override {
        m_clips.push_back(SaveDC(m_dc));
        IntersectClipRect(m_dc, rect.left, rect.top, rect.right, rect.bottom);
    }

    void PopClip() override {
        if (m_clips.empty()) return;
        RestoreDC(m_dc, m_clips.back());
        m_clips.pop_back();
    }

private:
    HFONT FontFor(const FontSpec& font) {
        auto key = std::make_tuple(font.name, font.size, font.bold, font.italic, font.underline);
        auto it = m_fonts.find(key);
        if (it != m_fonts.end()) return it->second;
        HFONT handle = CreateFontW(-font.size, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                   DEFAULT_PITCH, font.name.empty() ? L"SimSun" : font.name.c_str());
        m_fonts[key] = handle;
        return handle;
    }

    HDC m_measureDc;
    HDC m_dc;
    std::vector<int> m_clips;
    std::map<std::tuple<std::wstring, int, bool, bool, bool>, HFONT> m_fonts;
};

}  // namespace

std::unique_ptr<Canvas> CreateWindowCanvas(platform::NativeWnd) { return std::make_unique<GdiCanvas>(); }

void PaintWindow(platform::NativeWnd wnd, ControlHost& host, Canvas& canvas) {
    HWND hwnd = ToHwnd(wnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    auto* gdi = dynamic_cast<GdiCanvas*>(&canvas);
    if (gdi && client.right > 0 && client.bottom > 0) {
        // Drawn off screen first, so that overlapping controls never flicker.
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
        gdi->Target(buffer);
        host.Paint(canvas);
        gdi->Target(nullptr);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(buffer);
    }
    EndPaint(hwnd, &ps);
}

void InvalidateWindow(platform::NativeWnd wnd) { InvalidateRect(ToHwnd(wnd), nullptr, FALSE); }

}  // namespace uikit
