// Local files of the server layer: narrow paths for the C library, temporary download names and
// copies that nobody can read half-written.
#pragma once

#include <filesystem>
#include <string>

namespace net {

// A UTF-8 file name as a path (on Windows the wide form, elsewhere the bytes).
std::filesystem::path PathFromUtf8(const std::string& text);
// The path as the C library's narrow functions take it: the ANSI code page on Windows, bytes elsewhere.
std::string NarrowPath(const std::filesystem::path& path);
// A fresh name in the system's temporary directory (the current one when there is none), starting
// with `prefix`.
std::filesystem::path TemporaryDownloadPath(const std::string& prefix);
// Copies whole, through a neighbouring ".part" file renamed into place; false (and `to` untouched)
// when either step fails.
bool CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to);
// Whether the file's MD5 is `expected` (hexadecimal, either case); false for an empty `expected`
// and for a file that cannot be read.
bool FileDigestMatches(const std::filesystem::path& file, const std::string& expected);

}  // namespace net
