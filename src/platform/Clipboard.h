// The clipboard: open, empty, set and read data in standard and registered formats.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using ClipboardFormat = std::uint32_t;
// Standard formats, with the numbers of the Windows API.
constexpr ClipboardFormat kCfText = 1;
constexpr ClipboardFormat kCfBitmap = 2;
constexpr ClipboardFormat kCfUnicodeText = 13;
constexpr ClipboardFormat kCfHDrop = 15;

// A picture for the clipboard: 32-bit pixels, top row first, each 0xAARRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The process-wide number of a named format ("Preferred DropEffect"); the same name always gives
// the same number; 0 on failure.
ClipboardFormat RegisterClipboardFormatName(const std::wstring& name);

// Only one window at a time holds the clipboard open; false when it is held elsewhere.
bool OpenClipboard(NativeWnd owner);
// Removes every format; the clipboard must be open.
bool EmptyClipboard();
bool CloseClipboard();

// Setting data requires the clipboard to be open. Raw data is the memory block the format defines
// (for kCfHDrop the DROPFILES block with its file list; for a registered format whatever its
// users agree on).
bool SetClipboardData(ClipboardFormat format, const std::vector<std::uint8_t>& data);
// kCfUnicodeText: the text with its terminating zero.
bool SetClipboardText(const std::wstring& text);
bool SetClipboardBitmap(const Bitmap& bitmap);

// Reading does not require opening on the headless desktop; the win32 backend opens and closes
// the clipboard around each read.
bool IsClipboardFormatAvailable(ClipboardFormat format);
std::vector<std::uint8_t> GetClipboardData(ClipboardFormat format);
// The kCfUnicodeText contents without the terminating zero, empty when there is none.
std::wstring GetClipboardText();
bool GetClipboardBitmap(Bitmap& bitmap);

// kCfUnicodeText memory: UTF-16 little-endian with a terminating zero, and back (reading stops at
// the first zero).
std::vector<std::uint8_t> UnicodeTextBlock(const std::wstring& text);
std::wstring TextOfUnicodeBlock(const std::vector<std::uint8_t>& block);

// The DROPFILES block for one or more files: 20-byte header (offset of the file list 20, point
// (0, 0), not client area, wide names), each name followed by a zero, then a final zero.
std::vector<std::uint8_t> MakeFileDropBlock(const std::vector<std::wstring>& files);
// The file names of a DROPFILES block with wide names; empty when the block is malformed.
std::vector<std::wstring> ParseFileDropBlock(const std::vector<std::uint8_t>& block);

}  // namespace platform
