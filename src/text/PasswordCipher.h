// The reversible cipher for the saved password: IDEA in ECB mode with a length-carrying pad byte.
#pragma once

#include <string>
#include <string_view>

// Bytes in, lower-case hexadecimal out (one to eight bytes longer than the input before hex).
std::string EncryptPassword(std::string_view bytes);
// The exact inverse; malformed input gives an empty or truncated result, never a crash.
std::string DecryptPassword(std::string_view hex);
