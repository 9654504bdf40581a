// Byte-level text helpers: GBK (code page 936) <-> UTF-8 through iconv, UTF-8 checks, trimming.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvserver {

// Converts GBK bytes to UTF-8; nothing when the bytes are not valid GBK.
std::optional<std::string> GbkToUtf8(std::string_view gbk);
// Converts UTF-8 to GBK; nothing when the text is not valid UTF-8 or has no GBK form.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Number of code points of valid UTF-8 text.
size_t CodePointCount(std::string_view utf8);

// Removes leading and trailing ASCII blanks (space, tab, CR, LF).
std::string Trim(std::string_view text);
std::string AsciiLower(std::string_view text);

}  // namespace qvserver
