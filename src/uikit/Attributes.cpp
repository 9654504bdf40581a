// Parsing of skin attribute texts.
#include "uikit/Attributes.h"

#include <cwctype>

namespace uikit {
namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
// Names may hold letters, digits, '_', '-', '.' and ':'; anything else before a name is skipped.
bool IsNameChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'-' || c == L'.' || c == L':'; }

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    // -1 marks a character that is not a hex digit.
    return -1;
}

std::vector<int> ParseNumbers(std::wstring_view text) {
    std::vector<int> numbers;
    size_t pos = 0;
    // The `<=` lets an empty text or a trailing comma yield a final empty part that parses as 0.
    // So "" gives {0} and "1,2," gives {1,2,0}.
    while (pos <= text.size()) {
        size_t comma = text.find(L',', pos);
        std::wstring_view part = text.substr(pos, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - pos);
        numbers.push_back(ParseInt(part));
        if (comma == std::wstring_view::npos) break;
        pos = comma + 1;
    }
    return numbers;
}

}  // namespace

// Pairs are kept in the order they appear, duplicates included. Parsing stops at the first
// malformed part and keeps the earlier pairs, so `a="1" b c="3"` gives only a.
AttributeList ParseAttributeList(std::wstring_view text) {
    AttributeList result;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && !IsNameChar(text[pos])) ++pos;
        size_t nameStart = pos;
        while (pos < text.size() && IsNameChar(text[pos])) ++pos;
        if (nameStart == pos) break;
        std::wstring name(text.substr(nameStart, pos - nameStart));
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        if (pos >= text.size() || text[pos] != L'=') break;
        ++pos;
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        if (pos >= text.size() || (text[pos] != L'"' && text[pos] != L'\'')) break;
        // Either quote kind opens a value, which runs to the next quote of the same kind with no
        // escapes. A double-quoted value can therefore hold single quotes, as image specs do.
        wchar_t quote = text[pos++];
        size_t end = text.find(quote, pos);
        // An unterminated value drops that attribute and everything after it.
        if (end == std::wstring_view::npos) break;
        result.emplace_back(std::move(name), std::wstring(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    return result;
}

int ParseInt(std::wstring_view text) {
    size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    bool negative = false;
    // At most one sign is read.
    if (pos < text.size() && (text[pos] == L'-' || text[pos] == L'+')) negative = text[pos++] == L'-';
    long long value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        value = value * 10 + (text[pos++] - L'0');
        // The value is capped at 2147483647, so long digit strings cannot overflow; a negative cap
        // gives -2147483647. Reading stops at the first non-digit, so " 12px" gives 12 and "abc"
        // gives 0.
        if (value > 0x7fffffff) value = 0x7fffffff;
    }
    return static_cast<int>(negative ? -value : value);
}

bool ParseBool(std::wstring_view text) {
    if (text == L"1") return true;
    // Only "1" and a case-insensitive "true" count, so "yes", "0" and " true" are all false.
    if (text.size() != 4) return false;
    const wchar_t* word = L"true";
    for (size_t i = 0; i < 4; ++i) {
        if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(word[i])) return false;
    }
    return true;
}

Rect ParseRect(std::wstring_view text) {
    std::vector<int> n = ParseNumbers(text);
    // Missing numbers become 0 and extra ones are ignored, so "1,2" gives {1,2,0,0}.
    n.resize(4, 0);
    return {n[0], n[1], n[2], n[3]};
}

Size ParseSize(std::wstring_view text) {
    std::vector<int> n = ParseNumbers(text);
    n.resize(2, 0);
    return {n[0], n[1]};
}

std::uint32_t ParseColor(std::wstring_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    // The prefix may be "#", "0x", "0X" or nothing.
    if (!text.empty() && text.front() == L'#') text.remove_prefix(1);
    else if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text.remove_prefix(2);
    std::uint32_t value = 0;
    size_t digits = 0;
    for (wchar_t c : text) {
        int d = HexDigit(c);
        if (d < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(d);
        // Reading stops after eight digits or at the first non-hex character.
        if (++digits == 8) break;
    }
    // Six digits get full alpha added, so "#123456" gives 0xFF123456. Any count other than 6 or 8
    // gives 0.
    if (digits == 6) return 0xFF000000u | value;
    if (digits != 8) return 0;
    return value;
}

ImageSpec ParseImageSpec(std::wstring_view text) {
    ImageSpec spec;
    // A text without '=' is taken whole as the file name.
    if (text.find(L'=') == std::wstring_view::npos) {
        spec.file = std::wstring(text);
        return spec;
    }
    for (const auto& [name, value] : ParseAttributeList(text)) {
        if (name == L"file") {
            spec.file = value;
        } else if (name == L"source") {
            spec.source = ParseRect(value);
            spec.hasSource = true;
        } else if (name == L"dest") {
            spec.dest = ParseRect(value);
            spec.hasDest = true;
        } else if (name == L"corner") {
            // corner and mask set no has-flag. Unknown names are ignored, and a later duplicate
            // overwrites an earlier one.
            spec.corner = ParseRect(value);
        } else if (name == L"mask") {
            spec.mask = ParseColor(value);
        }
    }
    return spec;
}

}  // namespace uikit
