// Scaling skin attribute values to the screen's DPI.
#include "uikit/SkinScale.h"

#include <cwctype>
#include <set>

namespace uikit {
namespace {

// Attributes whose value is one number or a comma-separated list of numbers, all in pixels.
bool IsPixelAttribute(const std::wstring& name) {
    static const std::set<std::wstring> names = {
        L"pos",      L"padding",   L"width",     L"height",    L"minwidth",  L"minheight",      L"maxwidth",
        L"maxheight", L"bordersize", L"borderround", L"textpadding", L"childpadding", L"inset", L"rowheight",
        L"scrollbarwidth", L"indent", L"itemheight", L"size", L"caption", L"sizebox", L"roundcorner", L"mininfo",
        L"maxinfo"};
    return names.count(name) != 0;
}

bool IsImageAttribute(const std::wstring& name) {
    const std::wstring suffix = L"image";
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every run of digits (with a leading minus) scaled; separators and anything else kept as written.
std::wstring ScaleNumbers(const std::wstring& text, const platform::DpiScale& scale) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        const bool negative = text[i] == L'-' && i + 1 < text.size() && std::iswdigit(text[i + 1]);
        if (!negative && !std::iswdigit(text[i])) {
            out += text[i++];
            continue;
        }
        size_t end = i + (negative ? 1 : 0);
        long long number = 0;
        for (; end < text.size() && std::iswdigit(text[end]); ++end) {
            if (number < 1000000000) number = number * 10 + (text[end] - L'0');
        }
        const int value = static_cast<int>(negative ? -number : number);
        out += std::to_wstring(scale.Scale(value));
        i = end;
    }
    return out;
}

// `dest='l,t,r,b'` inside an image reference, scaled; the rest of the reference kept as written.
std::wstring ScaleImageDest(const std::wstring& value, const platform::DpiScale& scale) {
    const std::wstring key = L"dest=";
    size_t at = value.find(key);
    // "dest=" must start a name, not end another one.
    while (at != std::wstring::npos && at > 0 && std::iswalnum(value[at - 1])) at = value.find(key, at + 1);
    if (at == std::wstring::npos || at + key.size() >= value.size()) return value;
    const size_t open = at + key.size();
    const wchar_t quote = value[open];
    if (quote != L'\'' && quote != L'"') return value;
    const size_t close = value.find(quote, open + 1);
    if (close == std::wstring::npos) return value;
    return value.substr(0, open + 1) + ScaleNumbers(value.substr(open + 1, close - open - 1), scale) + value.substr(close);
}

}  // namespace

std::wstring ScaledAttribute(const std::wstring& name, const std::wstring& value, const platform::DpiScale& scale) {
    if (scale.IsIdentity()) return value;
    if (IsPixelAttribute(name)) return ScaleNumbers(value, scale);
    if (IsImageAttribute(name)) return ScaleImageDest(value, scale);
    return value;
}

}  // namespace uikit
