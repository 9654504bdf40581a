// Reading picture files: BMP layouts every backend reads, and files that must be refused.
#include "platform/Image.h"

#include "platform/CodePage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& utf8) { return platform::NarrowToWide(platform::kCodePageUtf8, utf8); }

void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

enum class Layout { Bottom24, TopDown32, Masked32 };

// A BMP file of `pixels` (0xAARRGGBB, top row first) in the given layout: 24-bit rows stored bottom
// up with padding to four bytes, 32-bit uncompressed rows stored top down (negative height), or
// 32-bit pixels with channel masks (alpha included) in a version 5 header.
std::string MakeBmp(int width, int height, const std::vector<std::uint32_t>& pixels, Layout layout) {
    const bool masked = layout == Layout::Masked32;
    const int bits = layout == Layout::Bottom24 ? 24 : 32;
    const std::uint32_t headerSize = masked ? 124 : 40;
    const int stride = (width * bits + 31) / 32 * 4;
    const std::uint32_t offset = 14 + headerSize;
    std::string out = "BM";
    Put32(out, offset + static_cast<std::uint32_t>(stride * height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, headerSize);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(layout == Layout::TopDown32 ? -height : height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bits));
    Put32(out, masked ? 3 : 0);  // channel masks or uncompressed
    Put32(out, static_cast<std::uint32_t>(stride * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (masked) {
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000);
        Put32(out, 0x73524742);  // 'sRGB'
        out.append(headerSize - 40 - 20, '\0');
    }
    for (int row = 0; row < height; ++row) {
        const int y = layout == Layout::TopDown32 ? row : height - 1 - row;
        std::string line;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            line += static_cast<char>(p & 0xFF);
            line += static_cast<char>((p >> 8) & 0xFF);
            line += static_cast<char>((p >> 16) & 0xFF);
            if (bits == 32) line += static_cast<char>(masked ? p >> 24 : 0);
        }
        line.resize(static_cast<size_t>(stride), '\0');
        out += line;
    }
    return out;
}

TEST(Image, ReadsBmpLayoutsWithSizeAndPixelsInPlace) {
    // Three columns make 24-bit rows need padding; two rows tell top from bottom.
    const std::vector<std::uint32_t> opaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                               0xFF102030, 0xFFFFFFFF, 0xFF000000};
    // Alpha in a BMP file is ignored by the system's reader; every backend reads such pixels opaque.
    const std::vector<std::uint32_t> translucent = {0xFFFF0000, 0x8000FF00, 0x000000FF,
                                                    0xFF102030, 0x40FFFFFF, 0xFF000000};
    struct Case {
        const char* name;
        Layout layout;
        const std::vector<std::uint32_t>& written;
    };
    const Case cases[] = {
        {"bottom-up 24-bit", Layout::Bottom24, opaque},
        {"top-down 32-bit", Layout::TopDown32, opaque},
        {"32-bit with channel masks", Layout::Masked32, translucent},
    };
    qvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("picture.bmp", MakeBmp(3, 2, c.written, c.layout));
        platform::Bitmap bitmap;
        ASSERT_TRUE(platform::LoadImageFile(Wide(dir.File("picture.bmp")), bitmap));
        EXPECT_EQ(bitmap.width, 3);
        EXPECT_EQ(bitmap.height, 2);
        ASSERT_EQ(bitmap.pixels.size(), 6u);
        for (size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(bitmap.pixels[i], c.written[i] | 0xFF000000u) << "pixel " << i;
    }
}

TEST(Image, AStillPictureIsOneFrameWithoutDelay) {
    const std::vector<std::uint32_t> pixels{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
    qvtest::TempDir dir;
    dir.Write("still.bmp", MakeBmp(2, 2, pixels, Layout::Bottom24));
    platform::Bitmap bitmap;
    ASSERT_TRUE(platform::LoadImageFile(Wide(dir.File("still.bmp")), bitmap));
    std::vector<platform::ImageFrame> frames;
    ASSERT_TRUE(platform::LoadImageFrames(Wide(dir.File("still.bmp")), frames));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].delayMs, 0);
    EXPECT_EQ(frames[0].bitmap.width, 2);
    EXPECT_EQ(frames[0].bitmap.pixels, bitmap.pixels);
}

TEST(Image, RefusesWhatIsNotAReadablePicture) {
    const std::string good = MakeBmp(3, 2, std::vector<std::uint32_t>(6, 0xFF336699), Layout::Bottom24);
    std::string zeroWidth = good;
    zeroWidth[18] = 0;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"text", "this is not a picture at all, only some words"},
        {"header only", good.substr(0, 54)},
        {"pixels cut short", good.substr(0, good.size() - 5)},
        {"zero width", zeroWidth},
    };
    qvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("bad.bmp", c.bytes);
        platform::Bitmap bitmap;
        bitmap.width = 7;
        EXPECT_FALSE(platform::LoadImageFile(Wide(dir.File("bad.bmp")), bitmap));
        EXPECT_EQ(bitmap.width, 7) << "a refused file leaves the bitmap alone";
        std::vector<platform::ImageFrame> frames(2);
        EXPECT_FALSE(platform::LoadImageFrames(Wide(dir.File("bad.bmp")), frames));
        EXPECT_EQ(frames.size(), 2u) << "a refused file leaves the frames alone";
    }
    platform::Bitmap bitmap;
    EXPECT_FALSE(platform::LoadImageFile(Wide(dir.File("missing.bmp")), bitmap));
    EXPECT_FALSE(platform::LoadImageFile(Wide(dir.Path()), bitmap)) << "a directory";
}

}  // namespace
