// The fixed file version of an executable's version resource on Windows.
#include "platform/FileVersion.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace platform {

bool FileVersionText(const std::wstring& path, std::wstring& version) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return false;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength) || !fixed ||
        fixedLength < sizeof(VS_FIXEDFILEINFO))
        return false;
    // The language list is read as the program always has, though only the fixed part is used.
    void* translation = nullptr;
    UINT translationLength = 0;
    VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &translation, &translationLength);

    wchar_t text[64];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%d.%d.%d.%d", HIWORD(fixed->dwFileVersionMS),
                  LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    version = text;
    return true;
}

}  // namespace platform
