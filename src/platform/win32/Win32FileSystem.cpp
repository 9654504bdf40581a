// Paths and files on Windows: existence through FindFirstFileW, directories created parents first.
#include "platform/FileSystem.h"

#include <windows.h>

#include <vector>

namespace platform {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool Finds(const std::wstring& pattern) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// Where the parents worth creating start: after "C:\", after "\\server\share\", or after a leading
// separator. Those leading parts are never created.
std::size_t FirstCreatablePart(const std::wstring& path) {
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t separators = 0;
        for (std::size_t i = 2; i < path.size(); ++i) {
            if (IsSeparator(path[i]) && ++separators == 2)
                return i + 1;
        }
        return path.size();
    }
    if (path.size() >= 2 && path[1] == L':')
        return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

bool CreateOne(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    // Another thread or process may just have created it; a file of that name is a failure.
    return GetLastError() == ERROR_ALREADY_EXISTS && DirectoryExists(path);
}

}  // namespace

wchar_t PathSeparator() { return L'\\'; }

bool FileExists(const std::wstring& path) {
    return !path.empty() && Finds(path);
}

bool DirectoryExists(const std::wstring& path) {
    if (path.empty())
        return false;
    return Finds(IsSeparator(path.back()) ? path + L"*.*" : path + L"\\*.*");
}

bool CreateDirectoryPath(const std::wstring& path) {
    if (path.empty())
        return false;
    if (DirectoryExists(path))
        return true;
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    if (GetLastError() != ERROR_PATH_NOT_FOUND)
        return DirectoryExists(path);
    // A parent is missing: create every prefix from the root down, then the directory itself.
    for (std::size_t i = FirstCreatablePart(path); i < path.size(); ++i) {
        if (!IsSeparator(path[i]) || IsSeparator(path[i - 1]))
            continue;
        const std::wstring prefix = path.substr(0, i);
        if (!DirectoryExists(prefix) && !CreateOne(prefix))
            return false;
    }
    return DirectoryExists(path) || CreateOne(path);
}

std::wstring ModuleFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::wstring();
        // A full buffer means the name was cut short.
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768)
            return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ProgramDirectory() {
    const std::wstring file = ModuleFileName();
    const std::size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : file.substr(0, separator + 1);
}

}  // namespace platform
