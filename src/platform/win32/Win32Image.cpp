// Picture files on Windows, read with GDI+ (PNG, JPEG, BMP, GIF). gdiplus.dll is loaded on first use
// so that programs which never read a picture do not depend on it.
#include "platform/Image.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>

namespace platform {
namespace {

// The flat GDI+ entry points this file uses, typed from the system headers' declarations.
struct GdiPlus {
    decltype(&Gdiplus::GdiplusStartup) startup = nullptr;
    decltype(&Gdiplus::DllExports::GdipCreateBitmapFromFile) createBitmapFromFile = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageWidth) getImageWidth = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageHeight) getImageHeight = nullptr;
    decltype(&Gdiplus::DllExports::GdipBitmapLockBits) lockBits = nullptr;
    decltype(&Gdiplus::DllExports::GdipBitmapUnlockBits) unlockBits = nullptr;
    decltype(&Gdiplus::DllExports::GdipDisposeImage) disposeImage = nullptr;
    bool ready = false;
};

template <class T>
void Resolve(HMODULE module, const char* name, T& function) {
    function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Started once for the life of the process: shutting GDI+ down while another thread may still be
// reading a picture would be worse than leaving it to the process exit.
const GdiPlus& Library() {
    static const GdiPlus library = [] {
        GdiPlus lib;
        HMODULE module = LoadLibraryW(L"gdiplus.dll");
        if (!module) return lib;
        Resolve(module, "GdiplusStartup", lib.startup);
        Resolve(module, "GdipCreateBitmapFromFile", lib.createBitmapFromFile);
        Resolve(module, "GdipGetImageWidth", lib.getImageWidth);
        Resolve(module, "GdipGetImageHeight", lib.getImageHeight);
        Resolve(module, "GdipBitmapLockBits", lib.lockBits);
        Resolve(module, "GdipBitmapUnlockBits", lib.unlockBits);
        Resolve(module, "GdipDisposeImage", lib.disposeImage);
        if (!lib.startup || !lib.createBitmapFromFile || !lib.getImageWidth || !lib.getImageHeight || !lib.lockBits ||
            !lib.unlockBits || !lib.disposeImage)
            return lib;
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        lib.ready = lib.startup(&token, &input, nullptr) == Gdiplus::Ok;
        return lib;
    }();
    return library;
}

}  // namespace

bool LoadImageFile(const std::wstring& path, Bitmap& bitmap) {
    const GdiPlus& gdip = Library();
    if (!gdip.ready || path.empty()) return false;
    Gdiplus::GpBitmap* image = nullptr;
    if (gdip.createBitmapFromFile(path.c_str(), &image) != Gdiplus::Ok || !image) return false;
    UINT width = 0;
    UINT height = 0;
    Bitmap decoded;
    if (gdip.getImageWidth(image, &width) == Gdiplus::Ok && gdip.getImageHeight(image, &height) == Gdiplus::Ok &&
        width > 0 && height > 0) {
        Gdiplus::GpRect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        Gdiplus::BitmapData data{};
        // 32bppARGB is exactly the 0xAARRGGBB layout of Bitmap, converted by GDI+ from any source format.
        if (gdip.lockBits(image, &area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
            decoded.width = static_cast<int>(width);
            decoded.height = static_cast<int>(height);
            decoded.pixels.resize(static_cast<size_t>(width) * height);
            for (UINT y = 0; y < height; ++y) {
                const auto* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
                std::memcpy(&decoded.pixels[static_cast<size_t>(y) * width], row, width * 4);
            }
            gdip.unlockBits(image, &data);
        }
    }
    gdip.disposeImage(image);
    if (decoded.pixels.empty()) return false;
    bitmap = std::move(decoded);
    return true;
}

}  // namespace platform
