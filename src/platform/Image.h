// Picture files read into memory: the answer images the chat layer sends and the skins' pictures.
#pragma once

#include "platform/Clipboard.h"

#include <string>
#include <vector>

namespace platform {

// Reads the picture at `path` into `bitmap` (32-bit pixels, top row first, 0xAARRGGBB, alpha kept
// where the format has it; BMP pixels are always opaque, as GDI+ reads them). False, with `bitmap` untouched, when the file is missing,
// damaged or in a format this system cannot read. The Windows backend reads what GDI+ reads (PNG,
// JPEG, BMP, GIF: its first frame); the headless backend reads uncompressed 24- and 32-bit BMP files.
bool LoadImageFile(const std::wstring& path, Bitmap& bitmap);

// One frame of a picture and how long it stays on screen, in milliseconds (0 for a still picture).
struct ImageFrame {
    Bitmap bitmap;
    int delayMs = 0;
};

// Reads every frame of the picture at `path`, in order: an animated GIF's frames with their delays
// on Windows (a delay under 20 ms, which viewers treat as unset, counts 100 ms); one frame with no
// delay for any other picture and on the headless backend. False, with `frames` untouched, when
// LoadImageFile would fail.
bool LoadImageFrames(const std::wstring& path, std::vector<ImageFrame>& frames);

}  // namespace platform
