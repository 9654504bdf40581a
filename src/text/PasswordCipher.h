// The reversible cipher for the saved password: IDEA in ECB mode with a length-carrying pad byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Bytes in, lower-case hexadecimal out (one to eight bytes longer than the input before hex).
std::string EncryptPassword(std::string_view bytes);
// The exact inverse; malformed input gives an empty or truncated result, never a crash.
std::string DecryptPassword(std::string_view hex);

// One 64-bit block of the IDEA cipher as published (16-bit words big-endian), under a 128-bit key.
using IdeaKey = std::array<std::uint8_t, 16>;
using IdeaBlock = std::array<std::uint8_t, 8>;
IdeaBlock IdeaEncryptBlock(const IdeaKey& key, const IdeaBlock& block);
IdeaBlock IdeaDecryptBlock(const IdeaKey& key, const IdeaBlock& block);
