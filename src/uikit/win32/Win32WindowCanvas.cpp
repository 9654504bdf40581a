// Windows painting of skinned windows: GDI for colours, borders and text, pictures read through the
// platform's GDI+ reader and blended with per-pixel alpha, double-buffered per paint message; native
// edit windows in place of the edit controls, combo drop-down lists, tooltips, pointer-leave tracking
// and caption dragging.
#include "uikit/WindowCanvas.h"

#include "platform/DpiScale.h"
#include "platform/Image.h"
#include "uikit/AnimatedImage.h"
#include "uikit/Combo.h"
#include "uikit/ControlHost.h"
#include "uikit/Edit.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace uikit {
namespace {

HWND ToHwnd(platform::NativeWnd wnd) { return reinterpret_cast<HWND>(wnd); }
COLORREF ToColorRef(std::uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }
bool IsTransparent(std::uint32_t argb) { return (argb >> 24) == 0; }
RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A picture ready for blending: premultiplied 32-bit pixels in a DIB section.
struct Picture {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
};

// All frames of a picture file; one for a still picture. `started` is when it began to play.
struct Animation {
    std::vector<Picture> frames;
    std::vector<int> delays;
    int totalDelay = 0;
    DWORD started = 0;
    bool playing = false;
};

Picture MakePicture(const platform::Bitmap& source, std::uint32_t mask) {
    Picture picture;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = source.width;
    info.bmiHeader.biHeight = -source.height;  // top row first, as the bitmap holds it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    picture.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture.bitmap) return picture;
    auto* out = static_cast<std::uint32_t*>(bits);
    const std::uint32_t maskRgb = mask & 0x00FFFFFFu;
    for (size_t i = 0; i < source.pixels.size(); ++i) {
        std::uint32_t p = source.pixels[i];
        // The skin's mask colour marks pixels that are not drawn.
        if (mask && (p & 0x00FFFFFFu) == maskRgb) p = 0;
        const std::uint32_t a = p >> 24;
        const std::uint32_t r = ((p >> 16) & 0xFF) * a / 255;
        const std::uint32_t g = ((p >> 8) & 0xFF) * a / 255;
        const std::uint32_t b = (p & 0xFF) * a / 255;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    picture.width = source.width;
    picture.height = source.height;
    return picture;
}

HFONT MakeFont(const FontSpec& font) {
    return CreateFontW(-font.size, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH,
                       font.name.empty() ? L"SimSun" : font.name.c_str());
}

// A GDI canvas over a device context that the owner may switch (a memory DC for measuring
// between paints, the back buffer while painting).
class GdiCanvas : public Canvas {
public:
    GdiCanvas() : m_measureDc(CreateCompatibleDC(nullptr)), m_imageDc(CreateCompatibleDC(nullptr)), m_dc(m_measureDc) {}
    ~GdiCanvas() override {
        for (auto& entry : m_fonts) DeleteObject(entry.second);
        for (auto& entry : m_pictures) {
            for (Picture& frame : entry.second.frames) DeleteObject(frame.bitmap);
        }
        DeleteDC(m_imageDc);
        DeleteDC(m_measureDc);
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    void Target(HDC dc) {
        m_dc = dc ? dc : m_measureDc;
        m_clips.clear();
    }

    // The picture files of playing animated images in this paint; the others show their first frame.
    void SetPlaying(std::set<std::wstring> files) {
        m_playing = std::move(files);
        m_nextFrameIn = 0;
    }
    // After a paint: milliseconds until a playing animation shows its next frame, 0 when none plays.
    int NextFrameIn() const { return m_nextFrameIn; }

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

    // The picture's `source` part (all of it by default) fills `dest` inside the control (all of
    // it by default); `corner` margins of the source are kept unscaled and only the middle stretches.
    void DrawImage(const Rect& controlRect, const ImageSpec& image) override {
        const Picture& picture = FrameOf(image.file, image.mask);
        if (!picture.bitmap) return;
        Rect dest = controlRect;
        if (image.hasDest) {
            dest = {controlRect.left + image.dest.left, controlRect.top + image.dest.top,
                    controlRect.left + image.dest.right, controlRect.top + image.dest.bottom};
        }
        Rect whole{0, 0, picture.width, picture.height};
        Rect source = image.hasSource ? image.source.Intersect(whole) : whole;
        if (dest.IsEmpty() || source.IsEmpty()) return;
        HGDIOBJ old = SelectObject(m_imageDc, picture.bitmap);
        // Corners never take more than the source or the destination has room for.
        const int left = std::min({image.corner.left, source.Width() / 2, dest.Width() / 2});
        const int right = std::min({image.corner.right, source.Width() - left, dest.Width() - left});
        const int top = std::min({image.corner.top, source.Height() / 2, dest.Height() / 2});
        const int bottom = std::min({image.corner.bottom, source.Height() - top, dest.Height() - top});
        const int sx[4] = {source.left, source.left + left, source.right - right, source.right};
        const int sy[4] = {source.top, source.top + top, source.bottom - bottom, source.bottom};
        const int dx[4] = {dest.left, dest.left + left, dest.right - right, dest.right};
        const int dy[4] = {dest.top, dest.top + top, dest.bottom - bottom, dest.bottom};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                Blend({dx[col], dy[row], dx[col + 1], dy[row + 1]}, {sx[col], sy[row], sx[col + 1], sy[row + 1]});
            }
        }
        SelectObject(m_imageDc, old);
    }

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

    HFONT FontFor(const FontSpec& font) {
        auto key = std::make_tuple(font.name, font.size, font.bold, font.italic, font.underline);
        auto it = m_fonts.find(key);
        if (it != m_fonts.end()) return it->second;
        HFONT handle = MakeFont(font);
        m_fonts[key] = handle;
        return handle;
    }

private:
    void Blend(const Rect& dest, const Rect& source) {
        if (dest.IsEmpty() || source.IsEmpty()) return;
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(m_dc, dest.left, dest.top, dest.Width(), dest.Height(), m_imageDc, source.left, source.top,
                      source.Width(), source.Height(), blend);
    }

    // Each file is read once per window; a file that cannot be read is remembered as such too.
    Animation& PictureFor(const std::wstring& file, std::uint32_t mask) {
        auto key = std::make_pair(file, mask);
        auto it = m_pictures.find(key);
        if (it != m_pictures.end()) return it->second;
        Animation animation;
        std::vector<platform::ImageFrame> frames;
        if (platform::LoadImageFrames(file, frames)) {
            for (const platform::ImageFrame& frame : frames) {
                Picture picture = MakePicture(frame.bitmap, mask);
                if (!picture.bitmap) continue;
                animation.frames.push_back(picture);
                animation.delays.push_back(std::max(frame.delayMs, 0));
                animation.totalDelay += animation.delays.back();
            }
        }
        return m_pictures.emplace(key, std::move(animation)).first->second;
    }

    // The frame to show now: the first of a still or stopped picture; for a playing one, the frame
    // its clock has reached since it started.
    const Picture& FrameOf(const std::wstring& file, std::uint32_t mask) {
        static const Picture none;
        Animation& animation = PictureFor(file, mask);
        if (animation.frames.empty()) return none;
        const bool playing = animation.frames.size() > 1 && animation.totalDelay > 0 && m_playing.count(file) > 0;
        if (!playing) {
            animation.playing = false;
            return animation.frames.front();
        }
        const DWORD now = GetTickCount();
        if (!animation.playing) {
            animation.playing = true;
            animation.started = now;
        }
        int at = static_cast<int>((now - animation.started) % static_cast<DWORD>(animation.totalDelay));
        size_t frame = 0;
        while (frame + 1 < animation.frames.size() && at >= animation.delays[frame]) at -= animation.delays[frame++];
        const int left = std::max(animation.delays[frame] - at, 10);
        if (m_nextFrameIn == 0 || left < m_nextFrameIn) m_nextFrameIn = left;
        return animation.frames[frame];
    }

    HDC m_measureDc;
    HDC m_imageDc;
    HDC m_dc;
    std::vector<int> m_clips;
    std::map<std::tuple<std::wstring, int, bool, bool, bool>, HFONT> m_fonts;
    std::map<std::pair<std::wstring, std::uint32_t>, Animation> m_pictures;
    std::set<std::wstring> m_playing;
    int m_nextFrameIn = 0;
};

// ---------------------------------------------------------------------------------------------
// Native edit windows. Chinese input methods compose into a real edit window, so each Edit and
// RichEdit control is shown by one; the control keeps the text, the window keeps the caret.

struct NativeEdit {
    HWND wnd = nullptr;
    bool rich = false;
    std::wstring synced;  // the text both sides agree on
    HBRUSH background = nullptr;
    std::uint32_t backgroundArgb = 0;
    unsigned selectionStamp = 0;  // the control's last selection set by code that the window shows
};

// The backend's state of one skinned window (UI thread only).
struct WindowState {
    ControlHost* host = nullptr;
    std::map<Edit*, NativeEdit> edits;
    Control* lastFocus = nullptr;
    std::map<Combo*, HWND> dropLists;
    HWND tip = nullptr;           // the tooltip window, made at the first pointer move
    std::wstring tipText;         // the text it shows for the control under the pointer
};

std::map<HWND, WindowState>& States() {
    static std::map<HWND, WindowState> states;
    return states;
}

// The edit windows' own handlers, which the subclass handler passes everything else to.
struct EditClassProc {
    WNDPROC proc = nullptr;
    bool keyDownNotify = false;
    bool wantReturn = false;  // Enter breaks the line instead of going to the window
};

std::map<HWND, EditClassProc>& EditProcs() {
    static std::map<HWND, EditClassProc> procs;
    return procs;
}

bool InTree(const ControlHost& host, const Control* control) {
    bool found = false;
    host.ForEachControl([&](Control& c) { found = found || &c == control; });
    return found;
}

std::wstring WindowText(HWND wnd) {
    const int length = GetWindowTextLengthW(wnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(wnd, &text[0], length + 1)));
    return text;
}

// The edit window as a multi-line edit shows line breaks; the control keeps them as "\n".
std::wstring ToNativeLines(const std::wstring& text) {
    std::wstring out;
    for (wchar_t ch : text) {
        if (ch == L'\n') out += L'\r';
        out += ch;
    }
    return out;
}

std::wstring FromNativeLines(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            if (i + 1 < text.size() && text[i + 1] == L'\n') continue;
            out += L'\n';
            continue;
        }
        out += text[i];
    }
    return out;
}

// The edit window's text in the units its selection counts: a rich edit counts a line break as
// one character, a plain edit as the two it shows.
std::wstring SelectionText(HWND wnd, bool rich) {
    if (!rich) return WindowText(wnd);
    GETTEXTLENGTHEX measure{GTL_DEFAULT | GTL_NUMCHARS, 1200};
    const LRESULT length = SendMessageW(wnd, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&measure), 0);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    get.flags = GT_DEFAULT;
    get.codepage = 1200;
    const LRESULT got = SendMessageW(wnd, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

// An offset in the window's units as the control counts it, where every line break is one "\n".
int ControlOffset(const std::wstring& native, DWORD offset) {
    return static_cast<int>(FromNativeLines(native.substr(0, std::min<size_t>(offset, native.size()))).size());
}

// The other way round: where the control's `offset` falls in the edit window's text.
DWORD NativeOffset(const std::wstring& native, int offset) {
    size_t at = 0;
    for (int taken = 0; taken < offset && at < native.size(); ++taken) {
        at += native[at] == L'\r' && at + 1 < native.size() && native[at + 1] == L'\n' ? 2 : 1;
    }
    return static_cast<DWORD>(at);
}

Edit* EditOfWindow(WindowState& state, HWND child) {
    for (auto& entry : state.edits) {
        if (entry.second.wnd == child) return entry.first;
    }
    return nullptr;
}

// The keyboard focus follows the window's focused control: into its edit window when it is an edit,
// back to the skinned window itself when another control took it from an edit window.
void FollowControlFocus(HWND wnd) {
    auto it = States().find(wnd);
    if (it == States().end() || !it->second.host) return;
    WindowState& state = it->second;
    Control* focus = state.host->Focus();
    state.lastFocus = focus;
    auto edit = state.edits.find(dynamic_cast<Edit*>(focus));
    if (edit != state.edits.end()) {
        if (GetFocus() != edit->second.wnd) SetFocus(edit->second.wnd);
        return;
    }
    if (focus && EditOfWindow(state, GetFocus())) SetFocus(wnd);
}

// The edit window passes Enter and Escape to the skinned window as key-down messages, so that the
// window's default-key response and the control's "return" follow the same road as typed keys.
LRESULT CALLBACK EditProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const EditClassProc original = EditProcs()[wnd];
    auto Original = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallWindowProcW(original.proc, w, m, wp, lp); };
    const bool wantReturn = original.wantReturn;
    // Tab moves between the window's controls, Enter and Escape are the window's default keys.
    const bool passed = wParam == VK_ESCAPE || wParam == VK_TAB || (wParam == VK_RETURN && !wantReturn);
    HWND parent = GetParent(wnd);
    switch (message) {
    case WM_GETDLGCODE:
        return Original(wnd, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (passed) {
            SendMessageW(parent, WM_KEYDOWN, wParam, lParam);
            FollowControlFocus(parent);
            return 0;
        }
        if (original.keyDownNotify) {
            // "keydownnotify": the skinned window sees every other key-down too.
            auto* state = &States()[parent];
            if (Edit* edit = EditOfWindow(*state, wnd)) {
                unsigned mods = 0;
                if (GetKeyState(VK_CONTROL) < 0) mods |= kModCtrl;
                if (GetKeyState(VK_SHIFT) < 0) mods |= kModShift;
                if (GetKeyState(VK_MENU) < 0) mods |= kModAlt;
                edit->Notify(kNotifyKeyDown, static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(mods));
                if (!IsWindow(wnd)) return 0;
            }
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r' && !wantReturn) return 0;
        if (wParam == 0x1B || wParam == L'\t') return 0;
        break;
    case WM_PAINT: {
        // The tip of an empty, unfocused edit is drawn in place of the empty window.
        auto it = States().find(parent);
        Edit* edit = it == States().end() ? nullptr : EditOfWindow(it->second, wnd);
        if (!edit || GetFocus() == wnd || GetWindowTextLengthW(wnd) > 0 || edit->TipText().empty()) break;
        LRESULT result = Original(wnd, message, wParam, lParam);
        HDC dc = GetDC(wnd);
        RECT client;
        GetClientRect(wnd, &client);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(edit->TipColor()));
        client.left += 2;
        DrawTextW(dc, edit->TipText().c_str(), static_cast<int>(edit->TipText().size()), &client,
                  DT_NOPREFIX | DT_SINGLELINE | DT_END_ELLIPSIS | ((GetWindowLongW(wnd, GWL_STYLE) & ES_MULTILINE) ? 0 : DT_VCENTER));
        SelectObject(dc, old);
        ReleaseDC(wnd, dc);
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(wnd, nullptr, TRUE);  // the tip comes and goes with the focus
        break;
    case WM_RBUTTONDOWN: {
        // A right press in the edit reaches the skinned window (a window's own edit menu), with the
        // control holding the selection the agent made in the window, which the menu acts on.
        auto it = States().find(parent);
        if (it != States().end()) {
            auto native = std::find_if(it->second.edits.begin(), it->second.edits.end(),
                                       [wnd](const auto& entry) { return entry.second.wnd == wnd; });
            if (native != it->second.edits.end()) {
                DWORD start = 0;
                DWORD end = 0;
                SendMessageW(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
                const std::wstring text = SelectionText(wnd, native->second.rich);
                native->first->SetSel(ControlOffset(text, start), ControlOffset(text, end));
            }
        }
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        MapWindowPoints(wnd, parent, &at, 1);
        SendMessageW(parent, WM_RBUTTONDOWN, wParam, MAKELPARAM(at.x, at.y));
        return 0;
    }
    case WM_NCDESTROY:
        EditProcs().erase(wnd);
        return CallWindowProcW(original.proc, wnd, message, wParam, lParam);
    default:
        break;
    }
    return Original(wnd, message, wParam, lParam);
}

bool LoadRichEditLibrary() {
    static const bool loaded = LoadLibraryW(L"riched20.dll") != nullptr;
    return loaded;
}

NativeEdit CreateNativeEdit(HWND parent, Edit& edit, GdiCanvas* canvas) {
    NativeEdit native;
    native.selectionStamp = edit.SelectionStamp();
    const bool multiLine = dynamic_cast<RichEdit*>(&edit) != nullptr || edit.Attribute(L"multiline") == L"true";
    native.rich = dynamic_cast<RichEdit*>(&edit) != nullptr && LoadRichEditLibrary();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (multiLine) {
        style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
        if (edit.Attribute(L"wantreturn") == L"true") style |= ES_WANTRETURN;
    } else {
        style |= ES_AUTOHSCROLL;
    }
    if (edit.IsPassword()) style |= ES_PASSWORD;
    if (edit.IsReadOnly()) style |= ES_READONLY;
    native.wnd = CreateWindowExW(0, native.rich ? RICHEDIT_CLASSW : L"EDIT", L"", style, 0, 0, 0, 0, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (!native.wnd) return native;
    if (native.rich) {
        SendMessageW(native.wnd, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
        SendMessageW(native.wnd, EM_SETEVENTMASK, 0, ENM_CHANGE);
    }
    if (edit.MaxChar() > 0) SendMessageW(native.wnd, EM_LIMITTEXT, static_cast<WPARAM>(edit.MaxChar()), 0);
    if (canvas) {
        SendMessageW(native.wnd, WM_SETFONT, reinterpret_cast<WPARAM>(canvas->FontFor(edit.Host()->Font(edit.Font()))), FALSE);
    }
    EditClassProc original;
    original.keyDownNotify = edit.KeyDownNotify();
    original.wantReturn = (style & ES_WANTRETURN) != 0;
    original.proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(native.wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
    EditProcs()[native.wnd] = original;
    return native;
}

// Where the edit window goes: inside the control's border and text padding; a single line is
// centred vertically, as the control draws its own text.
Rect EditArea(const Edit& edit) {
    const int border = std::max(0, ParseInt(edit.Attribute(L"bordersize")));
    Rect area = edit.GetRect().Deflate(edit.TextPadding()).Deflate({border, border, border, border});
    if (dynamic_cast<const RichEdit*>(&edit) || !edit.Host()) return area;
    const int line = edit.Host()->MeasureText(L"国", edit.Font()).cy + 4;
    if (line >= area.Height()) return area;
    area.top += (area.Height() - line) / 2;
    area.bottom = area.top + line;
    return area;
}

// A native window is not clipped by the controls around it: an edit scrolled partly out of its
// container is hidden rather than drawn over its neighbours.
bool InsideAncestors(const Control& control, const Rect& area) {
    for (const Control* parent = control.Parent(); parent; parent = parent->Parent()) {
        if (area.Intersect(parent->GetRect()) != area) return false;
    }
    return true;
}

// Brings the edit windows in line with the controls after a layout: one per shown edit, at its
// place, with its text; windows of controls that left the tree go with them.
void SyncEdits(HWND wnd, ControlHost& host, GdiCanvas* canvas) {
    WindowState& state = States()[wnd];
    state.host = &host;
    std::map<Edit*, NativeEdit> kept;
    host.ForEachControl([&](Control& control) {
        auto* edit = dynamic_cast<Edit*>(&control);
        if (!edit) return;
        auto it = state.edits.find(edit);
        NativeEdit native;
        if (it != state.edits.end()) {
            native = it->second;
            state.edits.erase(it);
        } else {
            native = CreateNativeEdit(wnd, *edit, canvas);
            if (!native.wnd) return;
            // The back buffer must not paint over the edit windows.
            SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_CLIPCHILDREN);
        }
        kept[edit] = native;
        NativeEdit& placed = kept[edit];
        if (edit->Text() != placed.synced) {
            placed.synced = edit->Text();
            SetWindowTextW(placed.wnd, ToNativeLines(placed.synced).c_str());  // its change notice is ignored
        }
        SendMessageW(placed.wnd, EM_SETREADONLY, edit->IsReadOnly(), 0);
        const Rect area = EditArea(*edit);
        const bool shown = edit->IsShown() && !area.IsEmpty() && InsideAncestors(*edit, area);
        SetWindowPos(placed.wnd, nullptr, area.left, area.top, std::max(area.Width(), 0), std::max(area.Height(), 0),
                     SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        EnableWindow(placed.wnd, edit->IsEnabledInTree());
        // A selection the program made ("select all" from a menu, a name to correct) shows in the
        // window, where the agent sees it and the next copy takes it.
        if (edit->SelectionStamp() != placed.selectionStamp) {
            placed.selectionStamp = edit->SelectionStamp();
            const std::wstring text = SelectionText(placed.wnd, placed.rich);
            const int anchor = edit->Caret() == edit->SelEnd() ? edit->SelStart() : edit->SelEnd();
            SendMessageW(placed.wnd, EM_SETSEL, NativeOffset(text, anchor), NativeOffset(text, edit->Caret()));
        }
    });
    for (auto& gone : state.edits) {
        if (gone.second.background) DeleteObject(gone.second.background);
        DestroyWindow(gone.second.wnd);
    }
    state.edits = std::move(kept);
    // A program that gives an edit control the focus gives it to its window.
    if (host.Focus() != state.lastFocus) FollowControlFocus(wnd);
}

// What the user typed or pasted reaches the control as typing would: new text and "textchanged".
void TakeEditText(ControlHost& host, WindowState& state, HWND child) {
    Edit* edit = EditOfWindow(state, child);
    if (!edit || !InTree(host, edit)) return;
    NativeEdit& native = state.edits[edit];
    std::wstring text = FromNativeLines(WindowText(child));
    if (text == native.synced) return;
    native.synced = text;
    edit->SetText(text);
    native.synced = edit->Text();
    // What the control refuses (a line break pasted into a single line, text beyond "maxchar")
    // leaves the window too; the change notice this causes finds nothing new.
    if (native.synced != text) SetWindowTextW(child, ToNativeLines(native.synced).c_str());
    edit->Notify(kNotifyTextChanged);
}

LRESULT EditColors(WindowState& state, HWND child, HDC dc) {
    Edit* edit = EditOfWindow(state, child);
    std::uint32_t text = edit ? edit->TextColor() : 0xFF000000u;
    std::uint32_t back = edit && !IsTransparent(edit->BkColor()) ? edit->BkColor() : 0xFFFFFFFFu;
    SetTextColor(dc, ToColorRef(text ? text : 0xFF000000u));
    SetBkColor(dc, ToColorRef(back));
    if (!edit) return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    NativeEdit& native = state.edits[edit];
    if (!native.background || native.backgroundArgb != back) {
        if (native.background) DeleteObject(native.background);
        native.background = CreateSolidBrush(ToColorRef(back));
        native.backgroundArgb = back;
    }
    return reinterpret_cast<LRESULT>(native.background);
}

// ---------------------------------------------------------------------------------------------
// Caption dragging: the skin's "caption" area (left, top, right inset, height) moves the window
// wherever the pointer is over decoration rather than over a control that takes input.

bool IsDecoration(const Control* control) {
    if (!control) return true;
    static const wchar_t* const kinds[] = {L"Control", L"Label", L"Container", L"VerticalLayout", L"HorizontalLayout",
                                           L"TabLayout", L"Progress", L"AnimatedImage"};
    const std::wstring kind = control->ClassName();
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const wchar_t* k) { return kind == k; });
}

bool InCaption(HWND wnd, ControlHost& host, const AttributeList& windowAttributes, POINT screen) {
    auto attr = std::find_if(windowAttributes.begin(), windowAttributes.end(),
                             [](const auto& a) { return a.first == L"caption"; });
    if (attr == windowAttributes.end()) return false;
    const Rect caption = ParseRect(attr->second);
    POINT pt = screen;
    ScreenToClient(wnd, &pt);
    RECT client;
    GetClientRect(wnd, &client);
    if (pt.x < caption.left || pt.x >= client.right - caption.right || pt.y < caption.top || pt.y >= caption.bottom)
        return false;
    return IsDecoration(host.ControlAt({pt.x, pt.y}));
}

// ---------------------------------------------------------------------------------------------
// Combo drop-down lists: while a combo is dropped, its items show in a pop-up window under it (above
// it when the screen ends first). The pop-up never takes the activation, so the skinned window keeps
// the keyboard: Up and Down move the combo's selection, which the list shows; a click chooses.

constexpr wchar_t kDropListClass[] = L"QvComboDropList";
constexpr int kBaseDropRowHeight = 22;
// Rows of the drop-down list, at the screen's scale like the skins.
int DropRowHeight() { return platform::ScreenScale().Scale(kBaseDropRowHeight); }

struct DropList {
    ControlHost* host = nullptr;
    Combo* combo = nullptr;
    HFONT font = nullptr;
    int hot = -1;
};

DropList* DropListOf(HWND wnd) { return reinterpret_cast<DropList*>(GetWindowLongPtrW(wnd, GWLP_USERDATA)); }

// The combo of the list, while it is still in its window's tree.
Combo* LiveCombo(DropList* list) {
    if (!list || !list->host || !InTree(*list->host, list->combo)) return nullptr;
    return list->combo;
}

int DropRowAt(LPARAM lParam) {
    const int y = static_cast<short>(HIWORD(lParam));
    return y < 0 ? -1 : y / DropRowHeight();
}

void PaintDropList(HWND wnd, DropList* list) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT client;
    GetClientRect(wnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (Combo* combo = LiveCombo(list)) {
        HGDIOBJ old = SelectObject(dc, list->font);
        SetBkMode(dc, TRANSPARENT);
        const std::uint32_t color = combo->TextColor() ? combo->TextColor() : 0xFF000000u;
        for (int i = 0; i < combo->Count(); ++i) {
            RECT row{0, i * DropRowHeight(), client.right, (i + 1) * DropRowHeight()};
            const bool selected = i == combo->CurSel();
            if (selected || i == list->hot) {
                HBRUSH brush = CreateSolidBrush(selected ? RGB(0xCC, 0xE8, 0xFF) : RGB(0xE5, 0xF3, 0xFF));
                FillRect(dc, &row, brush);
                DeleteObject(brush);
            }
            ListItem* item = combo->ItemAt(i);
            const Rect padding = item->TextPadding();
            row.left += 3 + padding.left;
            row.right -= 3 + padding.right;
            SetTextColor(dc, ToColorRef(color));
            DrawTextW(dc, item->Text().c_str(), static_cast<int>(item->Text().size()), &row,
                      DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
        SelectObject(dc, old);
    }
    EndPaint(wnd, &ps);
}

LRESULT CALLBACK DropListProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DropList* list = DropListOf(wnd);
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_PAINT:
        PaintDropList(wnd, list);
        return 0;
    case WM_MOUSEMOVE: {
        const int row = DropRowAt(lParam);
        if (list && row != list->hot) {
            list->hot = row;
            InvalidateRect(wnd, nullptr, FALSE);
        }
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, wnd, 0};
        TrackMouseEvent(&track);
        return 0;
    }
    case WM_MOUSELEAVE:
        if (list) list->hot = -1;
        InvalidateRect(wnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        Combo* combo = LiveCombo(list);
        if (!combo) return 0;
        const int row = DropRowAt(lParam);
        ShowWindow(wnd, SW_HIDE);
        combo->SetDropped(false);
        // The notifications may have changed the window; the combo is asked for again.
        combo = LiveCombo(list);
        if (combo && row < combo->Count()) combo->SelectItem(row);
        if (IsWindow(wnd)) InvalidateRect(GetWindow(wnd, GW_OWNER), nullptr, FALSE);
        return 0;
    }
    case WM_NCDESTROY:
        if (list) {
            DeleteObject(list->font);
            delete list;
            SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

bool RegisterDropListClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DROPSHADOW;
        wc.lpfnWndProc = &DropListProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kDropListClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

HWND CreateDropList(HWND owner, ControlHost& host, Combo& combo) {
    if (!RegisterDropListClass()) return nullptr;
    HWND wnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kDropListClass, L"",
                               WS_POPUP | WS_BORDER, 0, 0, 0, 0, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!wnd) return nullptr;
    auto* list = new DropList;
    list->host = &host;
    list->combo = &combo;
    list->font = MakeFont(host.Font(combo.Font()));
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(list));
    return wnd;
}

// Under the combo, as wide as it (frame included); above it when the monitor's work area ends before the list does.
void PlaceDropList(HWND owner, HWND list, const Combo& combo) {
    const Rect r = combo.GetRect();
    POINT topLeft{r.left, r.bottom};
    ClientToScreen(owner, &topLeft);
    RECT frame{0, 0, r.Width(), std::max(combo.Count(), 1) * DropRowHeight()};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    const int width = r.Width();
    const int height = frame.bottom - frame.top;
    MONITORINFO monitor{sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    int y = topLeft.y;
    if (y + height > monitor.rcWork.bottom) y = topLeft.y - r.Height() - height;
    SetWindowPos(list, HWND_TOPMOST, topLeft.x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(list, nullptr, FALSE);
}

// One list per dropped combo, shown while it is dropped; lists of combos that left go with them.
void SyncDropLists(HWND wnd, ControlHost& host) {
    WindowState& state = States()[wnd];
    std::map<Combo*, HWND> kept;
    host.ForEachControl([&](Control& control) {
        auto* combo = dynamic_cast<Combo*>(&control);
        if (!combo) return;
        auto it = state.dropLists.find(combo);
        HWND list = nullptr;
        if (it != state.dropLists.end()) {
            list = it->second;
            state.dropLists.erase(it);
        }
        const bool shown = combo->IsDropped() && combo->IsShown();
        if (!list && shown) list = CreateDropList(wnd, host, *combo);
        if (!list) return;
        kept[combo] = list;
        if (shown) PlaceDropList(wnd, list, *combo);
        else ShowWindow(list, SW_HIDE);
    });
    for (auto& gone : state.dropLists) DestroyWindow(gone.second);
    state.dropLists = std::move(kept);
}

// A press anywhere in the window outside a dropped combo closes its list.
void CloseDropListsAwayFrom(WindowState& state, POINT pt) {
    std::vector<Combo*> open;
    for (auto& entry : state.dropLists) {
        if (entry.first->IsDropped() && !entry.first->GetRect().Contains({pt.x, pt.y})) open.push_back(entry.first);
    }
    for (Combo* combo : open) {
        if (state.host && InTree(*state.host, combo)) combo->SetDropped(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Tooltips: one tooltip window per skinned window, showing the "tooltip" text of the control under
// the pointer (or of its nearest ancestor that has one).

bool ToolTipsReady() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    return ready;
}

std::wstring ToolTipAt(ControlHost& host, POINT pt) {
    for (const Control* c = host.ControlAt({pt.x, pt.y}); c; c = c->Parent()) {
        if (!c->ToolTip().empty()) return c->ToolTip();
    }
    return std::wstring();
}

TTTOOLINFOW ToolInfo(HWND wnd, const std::wstring* text) {
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = wnd;
    info.uId = reinterpret_cast<UINT_PTR>(wnd);
    info.lpszText = const_cast<wchar_t*>(text ? text->c_str() : L"");
    return info;
}

void UpdateToolTip(HWND wnd, ControlHost& host, POINT pt) {
    WindowState& state = States()[wnd];
    state.host = &host;
    const std::wstring text = ToolTipAt(host, pt);
    if (!state.tip) {
        if (text.empty() || !ToolTipsReady()) return;
        state.tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, wnd, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        if (!state.tip) return;
        TTTOOLINFOW info = ToolInfo(wnd, &text);
        SendMessageW(state.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        SendMessageW(state.tip, TTM_SETMAXTIPWIDTH, 0, platform::ScreenScale().Scale(400));
        state.tipText = text;
        return;
    }
    if (text == state.tipText) return;
    // A new control: the old tip goes, and the new one waits its usual delay.
    state.tipText = text;
    SendMessageW(state.tip, TTM_POP, 0, 0);
    TTTOOLINFOW info = ToolInfo(wnd, &state.tipText);
    SendMessageW(state.tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(state.tip, TTM_ACTIVATE, !text.empty(), 0);
}

// ---------------------------------------------------------------------------------------------
// Animated images: the files of the shown AnimatedImage controls that play; a timer of the backend's
// own (its number far from the windows' timers) repaints when the next frame is due.

constexpr UINT_PTR kAnimationTimer = 0x51564E41;

std::set<std::wstring> PlayingImages(const ControlHost& host) {
    std::set<std::wstring> files;
    host.ForEachControl([&](Control& control) {
        auto* image = dynamic_cast<AnimatedImage*>(&control);
        if (image && image->IsPlaying() && image->IsShown() && !image->ImageFile().empty())
            files.insert(host.ResolveImage(image->ImageFile()));
    });
    return files;
}

}  // namespace

std::unique_ptr<Canvas> CreateWindowCanvas(platform::NativeWnd) { return std::make_unique<GdiCanvas>(); }

void PaintWindow(platform::NativeWnd wnd, ControlHost& host, Canvas& canvas) {
    HWND hwnd = ToHwnd(wnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    auto* gdi = dynamic_cast<GdiCanvas*>(&canvas);
    if (gdi) gdi->SetPlaying(PlayingImages(host));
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
    // A playing animation asks for the paint of its next frame.
    if (gdi && gdi->NextFrameIn() > 0) SetTimer(hwnd, kAnimationTimer, static_cast<UINT>(gdi->NextFrameIn()), nullptr);
    else KillTimer(hwnd, kAnimationTimer);
    SyncEdits(hwnd, host, gdi);
    SyncDropLists(hwnd, host);
}

void InvalidateWindow(platform::NativeWnd wnd) { InvalidateRect(ToHwnd(wnd), nullptr, FALSE); }

void FocusNativeInput(platform::NativeWnd wnd, ControlHost& host) {
    HWND hwnd = ToHwnd(wnd);
    auto it = States().find(hwnd);
    if (it == States().end()) return;  // no edit window made yet: the next paint places the focus
    WindowState& state = it->second;
    Control* focus = host.Focus();
    auto* focusedEdit = dynamic_cast<Edit*>(focus);
    auto edit = state.edits.find(focusedEdit);
    if (edit != state.edits.end()) {
        state.lastFocus = focus;
        if (GetFocus() != edit->second.wnd) SetFocus(edit->second.wnd);
        return;
    }
    if (focusedEdit) return;  // its window comes with the next paint, which gives it the focus
    state.lastFocus = focus;
    // Keys typed for a control without a window of its own go to the skinned window.
    HWND current = GetFocus();
    if (current && GetParent(current) == hwnd && EditOfWindow(state, current)) SetFocus(hwnd);
}

bool HandleNativeMessage(platform::NativeWnd wnd, ControlHost& host, const AttributeList& windowAttributes,
                         platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                         platform::LResult& result) {
    HWND hwnd = ToHwnd(wnd);
    switch (message) {
    case WM_TIMER:
        if (wParam != kAnimationTimer) return false;
        KillTimer(hwnd, kAnimationTimer);
        InvalidateRect(hwnd, nullptr, FALSE);
        result = 0;
        return true;
    case WM_MOUSEMOVE: {
        // Without asking, Windows never says when the pointer leaves, and hover would stick. Asked
        // at every move: a request made while the pointer was elsewhere (a move message that did not
        // come from the pointer) may have been dropped without a leave.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        UpdateToolTip(hwnd, host, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return false;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        auto it = States().find(hwnd);
        if (it != States().end()) {
            CloseDropListsAwayFrom(it->second, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        }
        // A button pressed and released outside the window must still hear of the release.
        SetCapture(hwnd);
        return false;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (GetCapture() == hwnd && !(wParam & (MK_LBUTTON | MK_RBUTTON))) ReleaseCapture();
        return false;
    case WM_NCHITTEST: {
        POINT screen{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (!InCaption(hwnd, host, windowAttributes, screen)) return false;
        result = HTCAPTION;
        return true;
    }
    case WM_COMMAND: {
        HWND child = reinterpret_cast<HWND>(lParam);
        auto it = States().find(hwnd);
        if (!child || it == States().end() || !EditOfWindow(it->second, child)) return false;
        const UINT code = HIWORD(wParam);
        Edit* edit = EditOfWindow(it->second, child);
        if (code == EN_CHANGE) TakeEditText(host, it->second, child);
        else if (code == EN_SETFOCUS && InTree(host, edit)) {
            it->second.lastFocus = edit;
            host.SetFocus(edit);
        }
        result = 0;
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        auto it = States().find(hwnd);
        HWND child = reinterpret_cast<HWND>(lParam);
        if (it == States().end() || !EditOfWindow(it->second, child)) return false;
        result = EditColors(it->second, child, reinterpret_cast<HDC>(wParam));
        return true;
    }
    case WM_DESTROY: {
        auto it = States().find(hwnd);
        if (it == States().end()) return false;
        for (auto& entry : it->second.edits) {
            if (entry.second.background) DeleteObject(entry.second.background);
        }
        States().erase(it);  // the edit windows, drop-down lists and tooltip go with their window
        return false;
    }
    default:
        return false;
    }
}

}  // namespace uikit
