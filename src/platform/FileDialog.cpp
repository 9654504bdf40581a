// What both backends of the open-file dialog share: the filter text and the appended extension.
#include "platform/FileDialog.h"

namespace platform {

std::wstring DialogFilterText(const std::wstring& filter) {
    std::wstring text = filter;
    for (wchar_t& c : text) {
        if (c == L'|') c = L'\0';
    }
    // A filter given without its closing "|" still ends in the double terminator the dialog needs.
    if (text.empty() || text.back() != L'\0') text.push_back(L'\0');
    text.push_back(L'\0');
    return text;
}

std::wstring WithFilterExtension(const std::wstring& path, const std::vector<std::wstring>& extensions,
                                 int filterIndex) {
    if (path.empty() || filterIndex < 1 || static_cast<std::size_t>(filterIndex) > extensions.size()) return path;
    const std::wstring& extension = extensions[static_cast<std::size_t>(filterIndex - 1)];
    if (extension.empty()) return path;
    const std::size_t nameStart = path.find_last_of(L"\\/");
    const std::size_t dot = path.rfind(L'.');
    if (dot != std::wstring::npos && (nameStart == std::wstring::npos || dot > nameStart)) return path;
    return path + L"." + extension;
}

}  // namespace platform
