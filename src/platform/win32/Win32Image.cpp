// Picture files on Windows, read with GDI+ (PNG, JPEG, BMP, GIF). gdiplus.dll is loaded on first use
// so that programs which never read a picture do not depend on it.
#include "platform/Image.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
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
    // Frames of animated pictures; a system without them reads the first frame only.
    decltype(&Gdiplus::DllExports::GdipImageGetFrameCount) getFrameCount = nullptr;
    decltype(&Gdiplus::DllExports::GdipImageSelectActiveFrame) selectActiveFrame = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetPropertyItemSize) getPropertyItemSize = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetPropertyItem) getPropertyItem = nullptr;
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
        Resolve(module, "GdipImageGetFrameCount", lib.getFrameCount);
        Resolve(module, "GdipImageSelectActiveFrame", lib.selectActiveFrame);
        Resolve(module, "GdipGetPropertyItemSize", lib.getPropertyItemSize);
        Resolve(module, "GdipGetPropertyItem", lib.getPropertyItem);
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

namespace {

// The active frame of `image` as 32-bit pixels; empty when GDI+ cannot give them.
Bitmap Decode(const GdiPlus& gdip, Gdiplus::GpBitmap* image) {
    UINT width = 0;
    UINT height = 0;
    Bitmap decoded;
    if (gdip.getImageWidth(image, &width) != Gdiplus::Ok || gdip.getImageHeight(image, &height) != Gdiplus::Ok ||
        width == 0 || height == 0)
        return decoded;
    Gdiplus::GpRect area(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data{};
    // 32bppARGB is exactly the 0xAARRGGBB layout of Bitmap, converted by GDI+ from any source format.
    if (gdip.lockBits(image, &area, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return decoded;
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    decoded.pixels.resize(static_cast<size_t>(width) * height);
    for (UINT y = 0; y < height; ++y) {
        const auto* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        std::memcpy(&decoded.pixels[static_cast<size_t>(y) * width], row, width * 4);
    }
    gdip.unlockBits(image, &data);
    return decoded;
}

// The GIF frame delays in milliseconds, one per frame when the picture has them.
std::vector<int> FrameDelays(const GdiPlus& gdip, Gdiplus::GpBitmap* image, UINT count) {
    std::vector<int> delays;
    UINT size = 0;
    if (!gdip.getPropertyItemSize || !gdip.getPropertyItem ||
        gdip.getPropertyItemSize(image, PropertyTagFrameDelay, &size) != Gdiplus::Ok || size < sizeof(Gdiplus::PropertyItem))
        return delays;
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (gdip.getPropertyItem(image, PropertyTagFrameDelay, size, item) != Gdiplus::Ok || !item->value) return delays;
    const size_t values = std::min<size_t>(item->length / 4, count);
    const auto* hundredths = static_cast<const unsigned char*>(item->value);
    for (size_t i = 0; i < values; ++i) {
        std::uint32_t v = 0;
        std::memcpy(&v, hundredths + i * 4, 4);
        delays.push_back(v < 2 ? 100 : static_cast<int>(std::min<std::uint32_t>(v, 100000)) * 10);
    }
    return delays;
}

}  // namespace

bool LoadImageFrames(const std::wstring& path, std::vector<ImageFrame>& frames) {
    const GdiPlus& gdip = Library();
    if (!gdip.ready || path.empty()) return false;
    Gdiplus::GpBitmap* image = nullptr;
    if (gdip.createBitmapFromFile(path.c_str(), &image) != Gdiplus::Ok || !image) return false;
    UINT count = 0;
    // The frame dimension of animations (FrameDimensionTime), spelled out: gdiplus.dll is not linked.
    const GUID time{0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
    if (!gdip.getFrameCount || !gdip.selectActiveFrame || gdip.getFrameCount(image, &time, &count) != Gdiplus::Ok)
        count = 1;
    const std::vector<int> delays = count > 1 ? FrameDelays(gdip, image, count) : std::vector<int>();
    std::vector<ImageFrame> decoded;
    for (UINT i = 0; i < std::max(count, 1u); ++i) {
        if (count > 1 && gdip.selectActiveFrame(image, &time, i) != Gdiplus::Ok) break;
        ImageFrame frame;
        frame.bitmap = Decode(gdip, image);
        if (frame.bitmap.pixels.empty()) break;
        if (count > 1) frame.delayMs = i < delays.size() ? delays[i] : 100;
        decoded.push_back(std::move(frame));
    }
    gdip.disposeImage(image);
    if (decoded.empty()) return false;
    frames = std::move(decoded);
    return true;
}

bool LoadImageFile(const std::wstring& path, Bitmap& bitmap) {
    const GdiPlus& gdip = Library();
    if (!gdip.ready || path.empty()) return false;
    Gdiplus::GpBitmap* image = nullptr;
    if (gdip.createBitmapFromFile(path.c_str(), &image) != Gdiplus::Ok || !image) return false;
    Bitmap decoded = Decode(gdip, image);
    gdip.disposeImage(image);
    if (decoded.pixels.empty()) return false;
    bitmap = std::move(decoded);
    return true;
}

}  // namespace platform
