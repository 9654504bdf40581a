// MD5 digests (RFC 1321) as 32 lower-case hexadecimal characters.
#pragma once

#include <string>
#include <string_view>

std::string Md5Hex(std::string_view bytes);
// Digest of a whole file read in 64 KiB blocks; empty when the file cannot be opened or read. The
// narrow path goes to the C library unchanged (the ANSI code page on Windows, bytes on Linux).
std::string FileMd5Hex(const std::string& path);
