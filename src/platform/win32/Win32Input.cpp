// Keyboard and mouse input, the keyboard state, the cursor, thread-input attachment, the screen and
// the clipboard over the real API.
#include "platform/Input.h"

#include "platform/Clipboard.h"
#include "platform/DpiScale.h"
#include "platform/Screen.h"

#include <windows.h>

#include <cstdlib>

#include <cstring>

namespace platform {
namespace {

HWND H(NativeWnd wnd) { return reinterpret_cast<HWND>(wnd); }

// Another program (or Wine's clipboard manager) may hold the clipboard for a moment.
bool OpenForReading() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (::OpenClipboard(nullptr)) return true;
        Sleep(10);
    }
    return false;
}

// Whether this thread holds the clipboard open through OpenClipboard below.
thread_local bool t_clipboardOpen = false;

// Opens the clipboard around a read unless this thread holds it open already.
class ReadSession {
public:
    ReadSession() : m_opened(!t_clipboardOpen && OpenForReading()) {}
    ~ReadSession() {
        if (m_opened) ::CloseClipboard();
    }
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;

private:
    bool m_opened;
};

}  // namespace

void KeyEvent(std::uint8_t virtualKey, std::uint8_t scanCode, std::uint32_t flags) {
    keybd_event(virtualKey, scanCode, flags, 0);
}

std::uint32_t ScanCodeOfKey(std::uint32_t virtualKey) { return MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC); }

bool GetKeyboardState(KeyboardState& state) { return ::GetKeyboardState(state.data()) != FALSE; }

bool SetKeyboardState(const KeyboardState& state) {
    KeyboardState copy = state;
    return ::SetKeyboardState(copy.data()) != FALSE;
}

void MouseEvent(std::uint32_t flags, int dx, int dy) {
    mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), 0, 0);
    if ((flags & (kMouseEventMove | kMouseEventAbsolute)) != (kMouseEventMove | kMouseEventAbsolute))
        return;
    // Wait (briefly, bounded) until the injected move has reached the cursor; the scaling to
    // 0..65535 may land one pixel off.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0)
        return;
    const long targetX = static_cast<long>(static_cast<long long>(dx) * width / 65535);
    const long targetY = static_cast<long>(static_cast<long long>(dy) * height / 65535);
    for (int attempt = 0; attempt < 50; ++attempt) {
        POINT pt{};
        if (::GetCursorPos(&pt) && std::labs(pt.x - targetX) <= 1 && std::labs(pt.y - targetY) <= 1)
            return;
        Sleep(10);
    }
}

Point GetCursorPos() {
    POINT pt{};
    ::GetCursorPos(&pt);
    return {pt.x, pt.y};
}

bool SetCursorPos(Point pt) { return ::SetCursorPos(pt.x, pt.y) != FALSE; }

bool AttachInputToWindowThread(NativeWnd wnd, bool attach) {
    if (!::IsWindow(H(wnd))) return false;
    const DWORD theirs = GetWindowThreadProcessId(H(wnd), nullptr);
    const DWORD ours = GetCurrentThreadId();
    // A thread shares its own input state already.
    if (theirs == ours) return true;
    return AttachThreadInput(ours, theirs, attach ? TRUE : FALSE) != FALSE;
}

Size ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

Rect WorkArea() {
    RECT rc{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0)) {
        const Size screen = ScreenSize();
        return {0, 0, screen.cx, screen.cy};
    }
    return {rc.left, rc.top, rc.right, rc.bottom};
}

DpiScale ScreenScale() {
    // Read once: the windows are laid out for the DPI the program started with. The manifest makes
    // the program DPI-aware; the call covers programs started without it.
    static const int dpi = [] {
        SetProcessDPIAware();
        HDC screen = GetDC(nullptr);
        const int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
        if (screen) ReleaseDC(nullptr, screen);
        return value;
    }();
    return DpiScale(dpi);
}

ClipboardFormat RegisterClipboardFormatName(const std::wstring& name) {
    if (name.empty()) return 0;
    return RegisterClipboardFormatW(name.c_str());
}

bool OpenClipboard(NativeWnd owner) {
    if (!::OpenClipboard(H(owner))) return false;
    t_clipboardOpen = true;
    return true;
}

bool EmptyClipboard() { return ::EmptyClipboard() != FALSE; }

bool CloseClipboard() {
    t_clipboardOpen = false;
    return ::CloseClipboard() != FALSE;
}

bool SetClipboardData(ClipboardFormat format, const std::vector<std::uint8_t>& data) {
    if (format == 0 || format == kCfBitmap) return false;
    // The system takes the memory over only when it accepts it.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, data.empty() ? 1 : data.size());
    if (!memory) return false;
    void* bytes = GlobalLock(memory);
    if (!bytes) {
        GlobalFree(memory);
        return false;
    }
    if (!data.empty()) std::memcpy(bytes, data.data(), data.size());
    GlobalUnlock(memory);
    if (!::SetClipboardData(format, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}

bool SetClipboardText(const std::wstring& text) { return SetClipboardData(kCfUnicodeText, UnicodeTextBlock(text)); }

bool SetClipboardBitmap(const Bitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bitmap.width;
    info.bmiHeader.biHeight = -bitmap.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // A device-dependent bitmap, the form every reader of the format understands (a DIB section
    // does not reach other processes on every system). 0xAARRGGBB little-endian is the B, G, R, A
    // byte order of a 32-bit DIB.
    HDC screen = GetDC(nullptr);
    HBITMAP handle = screen ? CreateCompatibleBitmap(screen, bitmap.width, bitmap.height) : nullptr;
    const int lines = handle ? SetDIBits(screen, handle, 0, static_cast<UINT>(bitmap.height), bitmap.pixels.data(), &info,
                                         DIB_RGB_COLORS)
                             : 0;
    if (screen) ReleaseDC(nullptr, screen);
    if (!handle) return false;
    if (lines != bitmap.height) {
        DeleteObject(handle);
        return false;
    }
    if (!::SetClipboardData(CF_BITMAP, handle)) {
        DeleteObject(handle);
        return false;
    }
    return true;
}

bool IsClipboardFormatAvailable(ClipboardFormat format) { return ::IsClipboardFormatAvailable(format) != FALSE; }

std::vector<std::uint8_t> GetClipboardData(ClipboardFormat format) {
    std::vector<std::uint8_t> data;
    if (format == kCfBitmap) return data;
    ReadSession session;
    HANDLE memory = ::GetClipboardData(format);
    if (!memory) return data;
    const SIZE_T size = GlobalSize(memory);
    const void* bytes = GlobalLock(memory);
    if (!bytes) return data;
    data.assign(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + size);
    GlobalUnlock(memory);
    return data;
}

std::wstring GetClipboardText() { return TextOfUnicodeBlock(GetClipboardData(kCfUnicodeText)); }

bool GetClipboardBitmap(Bitmap& bitmap) {
    ReadSession session;
    HBITMAP handle = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    if (!handle) return false;
    BITMAP header{};
    if (!GetObjectW(handle, sizeof(header), &header) || header.bmWidth <= 0 || header.bmHeight <= 0) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = header.bmWidth;
    info.bmiHeader.biHeight = -header.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(header.bmWidth) * static_cast<std::size_t>(header.bmHeight));
    HDC screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, handle, 0, static_cast<UINT>(header.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines != header.bmHeight) return false;
    bitmap.width = header.bmWidth;
    bitmap.height = header.bmHeight;
    bitmap.pixels = std::move(pixels);
    return true;
}

}  // namespace platform
