// Conversions between UTF-16 text and narrow code pages (the system's ANSI code page, GBK, UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr unsigned kCodePageAnsi = 0;   // the thread's ANSI code page (GBK, 936, on Linux)
constexpr unsigned kCodePageGbk = 936;
constexpr unsigned kCodePageUtf8 = 65001;

// Both stop at the first NUL; bytes or characters that cannot be converted are dropped or replaced
// the way the system converter does, never read past the input.
std::wstring NarrowToWide(unsigned codePage, std::string_view text);
std::string WideToNarrow(unsigned codePage, std::wstring_view text);

}  // namespace platform
