// Paths and files: existence tests, directory creation, the program's own location.
#pragma once

#include <string>

namespace platform {

// The native path separator ('\\' on Windows, '/' elsewhere). Elsewhere wide paths are stored in
// the file system as UTF-8.
wchar_t PathSeparator();

// True when a file or directory of that name exists. A directory named with a trailing separator
// is found elsewhere but not on Windows, where the system's search finds nothing for such a name.
bool FileExists(const std::wstring& path);
// True when the path names a directory (a trailing separator is allowed).
bool DirectoryExists(const std::wstring& path);
// True when the directory exists or was created, with every missing parent from the root down.
bool CreateDirectoryPath(const std::wstring& path);

// Full file name of the running program.
std::wstring ModuleFileName();
// Directory of the running program, ending in the path separator.
std::wstring ProgramDirectory();

}  // namespace platform
