// Clipboard memory layouts shared by every backend: UTF-16 text and the DROPFILES file list.
#include "platform/Clipboard.h"

namespace platform {
namespace {

constexpr std::uint32_t kDropFilesSize = 20;

void PutUnit(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

void PutUtf16(std::vector<std::uint8_t>& out, const std::wstring& text) {
    for (wchar_t ch : text) {
        auto code = static_cast<std::uint32_t>(ch);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            // wchar_t holds whole code points where it is 32 bits wide.
            code -= 0x10000;
            PutUnit(out, 0xD800 + (code >> 10));
            PutUnit(out, 0xDC00 + (code & 0x3FF));
        } else {
            PutUnit(out, code);
        }
    }
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& in, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return value;
}

// Reads UTF-16 units from `at` up to a zero unit; `at` ends after that zero. False when no zero
// ends the text inside the block.
bool ReadUtf16(const std::vector<std::uint8_t>& in, std::size_t& at, std::wstring& text) {
    text.clear();
    while (at + 1 < in.size()) {
        std::uint32_t unit = in[at] | (static_cast<std::uint32_t>(in[at + 1]) << 8);
        at += 2;
        if (unit == 0) return true;
        if (sizeof(wchar_t) == 4 && unit >= 0xD800 && unit < 0xDC00 && at + 1 < in.size()) {
            std::uint32_t low = in[at] | (static_cast<std::uint32_t>(in[at + 1]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                at += 2;
                text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        text += static_cast<wchar_t>(unit);
    }
    return false;
}

}  // namespace

std::vector<std::uint8_t> UnicodeTextBlock(const std::wstring& text) {
    std::vector<std::uint8_t> block;
    PutUtf16(block, text);
    PutUnit(block, 0);
    return block;
}

std::wstring TextOfUnicodeBlock(const std::vector<std::uint8_t>& block) {
    std::size_t at = 0;
    std::wstring text;
    ReadUtf16(block, at, text);
    return text;
}

std::vector<std::uint8_t> MakeFileDropBlock(const std::vector<std::wstring>& files) {
    std::vector<std::uint8_t> block;
    PutU32(block, kDropFilesSize);  // offset of the file list
    PutU32(block, 0);               // point x
    PutU32(block, 0);               // point y
    PutU32(block, 0);               // not in the client area
    PutU32(block, 1);               // wide names
    for (const auto& file : files) {
        PutUtf16(block, file);
        PutUnit(block, 0);
    }
    PutUnit(block, 0);
    return block;
}

std::vector<std::wstring> ParseFileDropBlock(const std::vector<std::uint8_t>& block) {
    if (block.size() < kDropFilesSize) return {};
    std::uint32_t offset = GetU32(block, 0);
    if (GetU32(block, 16) == 0 || offset < kDropFilesSize || offset > block.size()) return {};
    std::vector<std::wstring> files;
    std::size_t at = offset;
    std::wstring name;
    for (;;) {
        if (!ReadUtf16(block, at, name)) return {};
        if (name.empty()) return files;
        files.push_back(name);
    }
}

}  // namespace platform
