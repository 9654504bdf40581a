// Paths and files on Linux: real POSIX calls, wide paths stored as UTF-8 in the file system.
#include "platform/FileSystem.h"

#include "platform/CodePage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

std::string NativePath(const std::wstring& path) { return WideToNarrow(kCodePageUtf8, path); }

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

wchar_t PathSeparator() { return L'/'; }

bool FileExists(const std::wstring& path) {
    if (path.empty())
        return false;
    struct stat info;
    return stat(NativePath(path).c_str(), &info) == 0;
}

bool DirectoryExists(const std::wstring& path) {
    return !path.empty() && IsDirectory(NativePath(path));
}

bool CreateDirectoryPath(const std::wstring& path) {
    const std::string native = NativePath(path);
    if (native.empty())
        return false;
    if (IsDirectory(native))
        return true;
    if (mkdir(native.c_str(), 0777) == 0)
        return true;
    if (errno != ENOENT)
        return IsDirectory(native);  // another thread or process may just have created it
    // A parent is missing: create every prefix from the root down, then the directory itself.
    for (std::size_t slash = native.find('/', 1); slash != std::string::npos; slash = native.find('/', slash + 1)) {
        const std::string prefix = native.substr(0, slash);
        if (!IsDirectory(prefix) && mkdir(prefix.c_str(), 0777) != 0 && !IsDirectory(prefix))
            return false;
    }
    return mkdir(native.c_str(), 0777) == 0 || IsDirectory(native);
}

std::wstring ModuleFileName() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return std::wstring();
    return NarrowToWide(kCodePageUtf8, std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

std::wstring ProgramDirectory() {
    const std::wstring file = ModuleFileName();
    const std::size_t slash = file.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

}  // namespace platform
