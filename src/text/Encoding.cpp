// Text encoding conversions: UTF-8 by hand, the ANSI code page and GBK through the platform converter.
#include "text/Encoding.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr bool kWideIsUtf16 = sizeof(wchar_t) == 2;

template <typename Char>
std::basic_string_view<Char> UpToNul(std::basic_string_view<Char> text) {
    const auto nul = text.find(Char(0));
    return nul == std::basic_string_view<Char>::npos ? text : text.substr(0, nul);
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendWide(std::wstring& out, char32_t c) {
    if (kWideIsUtf16 && c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        return;
    }
    out += static_cast<wchar_t>(c);
}

// Reads one code point from wide text at `i` and advances past it. A surrogate pair in UTF-16 is
// taken whole; an unpaired surrogate or a value outside Unicode becomes U+FFFD.
char32_t NextWide(std::wstring_view text, std::size_t& i) {
    const char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i++]));
    if (kWideIsUtf16 && c >= 0xD800 && c <= 0xDBFF && i < text.size()) {
        const char32_t low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    if (IsSurrogate(c) || c > 0x10FFFF)
        return kReplacement;
    return c;
}

// Reads one code point from UTF-8 at `i` and advances. A malformed sequence (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) yields U+FFFD and consumes only
// the bytes that could have started it, so the next valid character is never swallowed.
char32_t NextUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i++);
    if (lead < 0x80)
        return lead;
    // C0, C1 and F5..FF never start a well-formed sequence.
    int length;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return kReplacement;
    char32_t c = lead & (0x7F >> length);
    const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    for (int k = 1; k < length; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (byte(i) & 0x3F);
        ++i;
        // Reject as soon as the prefix can only lead to an overlong form, a surrogate or a value
        // beyond Unicode, so that the offending continuation byte is reread as a new start.
        if (k == 1 && length > 2) {
            const bool overlong = c < (lowest >> (6 * (length - 2)));
            const bool surrogate = length == 3 && c >= (0xD800 >> 6) && c <= (0xDFFF >> 6);
            const bool tooBig = length == 4 && c > (0x10FFFF >> 12);
            if (overlong || surrogate || tooBig) {
                --i;
                return kReplacement;
            }
        }
    }
    return c;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) {
    text = UpToNul(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        AppendUtf8(out, NextWide(text, i));
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    text = UpToNul(text);
    // Room for what well-formed text gives: a unit per character, two for one beyond the BMP in UTF-16
    // (a byte a unit would be three times too much for Chinese, kept for the string's life).
    std::size_t units = 0;
    for (const char byte : text) {
        const auto b = static_cast<std::uint8_t>(byte);
        units += ((b & 0xC0) != 0x80) + (kWideIsUtf16 && b >= 0xF0);
    }
    std::wstring out;
    out.reserve(units);
    for (std::size_t i = 0; i < text.size();)
        AppendWide(out, NextUtf8(text, i));
    return out;
}

std::string ToAnsi(std::wstring_view text) {
    return platform::WideToNarrow(platform::kCodePageAnsi, UpToNul(text));
}

std::wstring FromAnsi(std::string_view text) {
    return platform::NarrowToWide(platform::kCodePageAnsi, UpToNul(text));
}

std::string Utf8ToGbk(std::string_view text) {
    // A piece at a time, each cut before a character's first byte: a list reply of many megabytes
    // then costs its GBK copy and one small piece of wide text, not a wide copy of the whole.
    constexpr std::size_t kPiece = 64 * 1024;
    text = UpToNul(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(start + kPiece, text.size());
        std::size_t cut = end;
        while (cut > start && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut > start)
            end = cut;
        out += platform::WideToNarrow(platform::kCodePageGbk, FromUtf8(text.substr(start, end - start)));
        start = end;
    }
    return out;
}

std::string GbkToUtf8(std::string_view text) {
    return ToUtf8(platform::NarrowToWide(platform::kCodePageGbk, UpToNul(text)));
}
