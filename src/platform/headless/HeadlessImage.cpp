// Picture files on Linux: uncompressed 24- and 32-bit BMP files, decoded here without a library.
#include "platform/Image.h"

#include "platform/CodePage.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// Larger pictures are refused rather than risking an allocation the file cannot justify.
constexpr std::int64_t kMaxSide = 16384;

std::uint32_t Read16(const std::vector<std::uint8_t>& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at] | (data[at + 1] << 8));
}

std::uint32_t Read32(const std::vector<std::uint8_t>& data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// The value of one channel scaled to 0..255, for a channel mask such as 0x00FF0000.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    std::uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255u / max;
}

struct Masks {
    std::uint32_t red = 0x00FF0000u;
    std::uint32_t green = 0x0000FF00u;
    std::uint32_t blue = 0x000000FFu;
};

bool DecodeBmp(const std::vector<std::uint8_t>& data, Bitmap& bitmap) {
    if (data.size() < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
    const std::size_t pixelOffset = Read32(data, 10);
    const std::size_t headerSize = Read32(data, 14);
    if (headerSize < kInfoHeaderSize || kFileHeaderSize + headerSize > data.size()) return false;
    const std::int64_t width = static_cast<std::int32_t>(Read32(data, 18));
    const std::int64_t rawHeight = static_cast<std::int32_t>(Read32(data, 22));
    const std::uint32_t bitCount = Read16(data, 28);
    const std::uint32_t compression = Read32(data, 30);
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (bitCount != 24 && bitCount != 32) return false;

    Masks masks;
    if (compression == kBiBitFields) {
        if (bitCount != 32) return false;
        // The masks follow a plain info header, or sit at the same place inside the larger headers.
        const std::size_t at = kFileHeaderSize + kInfoHeaderSize;
        if (at + 12 > data.size()) return false;
        masks.red = Read32(data, at);
        masks.green = Read32(data, at + 4);
        masks.blue = Read32(data, at + 8);
    } else if (compression != kBiRgb) {
        return false;
    }

    const std::size_t stride = static_cast<std::size_t>((width * bitCount + 31) / 32 * 4);
    const std::size_t bytesPerPixel = bitCount / 8;
    if (pixelOffset > data.size() || stride * static_cast<std::size_t>(height) > data.size() - pixelOffset) return false;

    Bitmap decoded;
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    decoded.pixels.resize(static_cast<std::size_t>(width * height));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::size_t row = pixelOffset + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * bytesPerPixel;
            // Alpha in a BMP file is ignored, as GDI+ ignores it: every pixel is opaque.
            std::uint32_t argb;
            if (bitCount == 24 || compression == kBiRgb) {
                argb = 0xFF000000u | (static_cast<std::uint32_t>(data[at + 2]) << 16) |
                       (static_cast<std::uint32_t>(data[at + 1]) << 8) | data[at];
            } else {
                const std::uint32_t pixel = Read32(data, at);
                argb = 0xFF000000u | (Channel(pixel, masks.red) << 16) | (Channel(pixel, masks.green) << 8) |
                       Channel(pixel, masks.blue);
            }
            decoded.pixels[static_cast<std::size_t>(y * width + x)] = argb;
        }
    }
    bitmap = std::move(decoded);
    return true;
}

}  // namespace

bool LoadImageFile(const std::wstring& path, Bitmap& bitmap) {
    // C streams, because a directory opened as a file makes the C++ stream iterators throw.
    std::FILE* file = std::fopen(WideToNarrow(kCodePageUtf8, path).c_str(), "rb");
    if (!file) return false;
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + got);
    std::fclose(file);
    return DecodeBmp(data, bitmap);
}

bool LoadImageFrames(const std::wstring& path, std::vector<ImageFrame>& frames) {
    ImageFrame frame;
    if (!LoadImageFile(path, frame.bitmap)) return false;
    frames.assign(1, std::move(frame));
    return true;
}

}  // namespace platform
