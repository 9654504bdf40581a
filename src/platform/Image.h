// Picture files read into memory: the answer images the chat layer sends and the skins' pictures.
#pragma once

#include "platform/Clipboard.h"

#include <string>

namespace platform {

// Reads the picture at `path` into `bitmap` (32-bit pixels, top row first, 0xAARRGGBB, alpha kept
// where the format has it; BMP pixels are always opaque, as GDI+ reads them). False, with `bitmap` untouched, when the file is missing,
// damaged or in a format this system cannot read. The Windows backend reads what GDI+ reads (PNG,
// JPEG, BMP, GIF: its first frame); the headless backend reads uncompressed 24- and 32-bit BMP files.
bool LoadImageFile(const std::wstring& path, Bitmap& bitmap);

}  // namespace platform
