// Code-page conversions on Windows through the system converter; the ANSI code page is the thread's.
#include "platform/CodePage.h"

#include <windows.h>

#include <climits>

namespace platform {
namespace {

// kCodePageAnsi becomes CP_THREAD_ACP, so the calling thread's current ANSI code page is used; any
// other value goes to the system as a code page number.
UINT SystemCodePage(unsigned codePage) {
    return codePage == kCodePageAnsi ? CP_THREAD_ACP : codePage;
}

}  // namespace

std::wstring NarrowToWide(unsigned codePage, std::string_view text) {
    // The text ends at its first NUL; with none, find returns npos and substr keeps the whole
    // view.
    text = text.substr(0, text.find('\0'));
    // Lengths above INT_MAX cannot be passed as the converter's int length, so such text yields an
    // empty result, as empty text does.
    if (text.empty() || text.size() > INT_MAX)
        return std::wstring();
    const UINT page = SystemCodePage(codePage);
    const int inLength = static_cast<int>(text.size());
    // The first pass, with no buffer, only measures; the explicit length means no terminator is
    // counted, so the string is sized exactly.
    const int length = MultiByteToWideChar(page, 0, text.data(), inLength, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    const int written = MultiByteToWideChar(page, 0, text.data(), inLength, &wide[0], length);
    // A failed second pass leaves an empty string rather than one full of NULs.
    wide.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return wide;
}

std::string WideToNarrow(unsigned codePage, std::wstring_view text) {
    text = text.substr(0, text.find(L'\0'));
    if (text.empty() || text.size() > INT_MAX)
        return std::string();
    const UINT page = SystemCodePage(codePage);
    const int inLength = static_cast<int>(text.size());
    // Same measure-then-convert passes as NarrowToWide, with no default-character handling.
    const int length = WideCharToMultiByte(page, 0, text.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string narrow(static_cast<std::size_t>(length), '\0');
    const int written = WideCharToMultiByte(page, 0, text.data(), inLength, &narrow[0], length, nullptr, nullptr);
    narrow.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return narrow;
}

}  // namespace platform
