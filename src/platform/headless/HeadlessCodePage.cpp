// Code-page conversions on Linux through glibc iconv; the ANSI code page is GBK (936).
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace platform {
namespace {

const char* const kWideName = "WCHAR_T";

std::string NarrowName(unsigned codePage) {
    switch (codePage) {
    case kCodePageAnsi:
    case kCodePageGbk: return "CP936";
    case kCodePageUtf8: return "UTF-8";
    default: return "CP" + std::to_string(codePage);
    }
}

// Opening a converter costs far more than a short conversion, and a descriptor may not be shared
// between threads, so each thread keeps the ones it has opened.
class ConverterCache {
public:
    ~ConverterCache() {
        for (auto& entry : m_open) {
            if (entry.second != Invalid())
                iconv_close(entry.second);
        }
    }

    // A converter for the direction asked, reset to its initial state; Invalid() when the code page
    // is unknown to iconv.
    iconv_t Get(unsigned codePage, bool toWide) {
        const auto key = std::make_pair(codePage, toWide);
        auto found = m_open.find(key);
        if (found == m_open.end()) {
            const std::string narrow = NarrowName(codePage);
            iconv_t cd = toWide ? iconv_open(kWideName, narrow.c_str()) : iconv_open(narrow.c_str(), kWideName);
            found = m_open.emplace(key, cd).first;
        }
        if (found->second != Invalid())
            iconv(found->second, nullptr, nullptr, nullptr, nullptr);
        return found->second;
    }

    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    std::map<std::pair<unsigned, bool>, iconv_t> m_open;
};

ConverterCache& Converters() {
    thread_local ConverterCache cache;
    return cache;
}

// Runs the converter over the whole input, appending to `out` (whose units are bytes or wide
// characters) through a small buffer, so that a long text costs no more than its result. An
// unconvertible unit of input (`unit` bytes: one byte of narrow text, one wide character) is
// replaced by `replacement` (as the Windows converter puts its default character "?" for a wide
// character the code page lacks); an incomplete sequence at the end is dropped.
template <class Out>
void Convert(iconv_t cd, const char* input, std::size_t size, std::size_t unit,
             std::basic_string_view<typename Out::value_type> replacement, Out& out) {
    using Unit = typename Out::value_type;
    if (cd == ConverterCache::Invalid() || size == 0)
        return;
    char* in = const_cast<char*>(input);
    std::size_t inLeft = size;
    Unit chunk[4096];
    for (;;) {
        char* dst = reinterpret_cast<char*>(chunk);
        std::size_t dstLeft = sizeof(chunk);
        const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(chunk, (sizeof(chunk) - dstLeft) / sizeof(Unit));
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ && inLeft >= unit) {
            out.append(replacement);
            in += unit;
            inLeft -= unit;
            continue;
        }
        break;  // EINVAL: the input ends inside a sequence
    }
}

}  // namespace

std::wstring NarrowToWide(unsigned codePage, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    // No byte gives more than one wide character: one block, instead of a string that doubles as it
    // grows (a long answer's text would pass through three times its size).
    std::wstring wide;
    wide.reserve(text.size());
    Convert(Converters().Get(codePage, true), text.data(), text.size(), 1, std::wstring_view(), wide);
    return wide;
}

std::string WideToNarrow(unsigned codePage, std::wstring_view text) {
    text = text.substr(0, text.find(L'\0'));
    std::string narrow;
    Convert(Converters().Get(codePage, false), reinterpret_cast<const char*>(text.data()),
            text.size() * sizeof(wchar_t), sizeof(wchar_t), std::string_view("?"), narrow);
    return narrow;
}

}  // namespace platform
