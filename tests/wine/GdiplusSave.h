// Saving a GDI+ picture in a given format, and a window as the screen shows it, for the Windows test
// programs that write pictures for people to look at (the skin gallery, the window tests, the
// end-to-end run). Needs GDI+ started by the caller.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cwchar>
#include <string>
#include <vector>

namespace qvtest {

// The encoder GDI+ has for `mimeType` (for example L"image/png").
inline bool GdiplusEncoderFor(const wchar_t* mimeType, CLSID& clsid) {
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wcscmp(codecs[i].MimeType, mimeType) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

inline bool SaveGdiplusImage(Gdiplus::Image& image, const std::wstring& path, const wchar_t* mimeType) {
    CLSID clsid;
    return GdiplusEncoderFor(mimeType, clsid) && image.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

// What the screen shows of the window, as a PNG file.
inline bool SaveWindowPicture(HWND wnd, const std::wstring& path) {
    RECT rect;
    GetWindowRect(wnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    SelectObject(memory, old);
    bool ok;
    {
        Gdiplus::Bitmap picture(shot, nullptr);
        ok = SaveGdiplusImage(picture, path, L"image/png");
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace qvtest
