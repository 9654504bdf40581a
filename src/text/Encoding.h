// Text encoding conversions between wide text and UTF-8, the ANSI code page and GBK.
#pragma once

#include <string>
#include <string_view>

// Each returns a new string and stops at the first NUL of its input.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// The thread's ANSI code page: the system's on Windows, GBK (936) elsewhere.
std::string ToAnsi(std::wstring_view text);
std::wstring FromAnsi(std::string_view text);
// UTF-8 to GBK by way of wide text, and back.
std::string Utf8ToGbk(std::string_view text);
std::string GbkToUtf8(std::string_view text);
