// Code-page conversions on Linux through glibc iconv; the ANSI code page is GBK (936).
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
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

// Runs the converter over the whole input. An unconvertible unit of input (`unit` bytes: one byte
// of narrow text, one wide character) is replaced by `replacement` (as the Windows converter puts
// its default character "?" for a wide character the code page lacks); an incomplete sequence at
// the end is dropped.
std::string Convert(iconv_t cd, const char* input, std::size_t size, std::size_t unit,
                    std::string_view replacement) {
    std::string out;
    if (cd == ConverterCache::Invalid() || size == 0)
        return out;
    char* in = const_cast<char*>(input);
    std::size_t inLeft = size;
    std::string chunk(4 * size + 16, '\0');
    for (;;) {
        char* dst = &chunk[0];
        std::size_t dstLeft = chunk.size();
        const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(chunk.data(), chunk.size() - dstLeft);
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
    return out;
}

}  // namespace

std::wstring NarrowToWide(unsigned codePage, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const std::string bytes = Convert(Converters().Get(codePage, true), text.data(), text.size(), 1, {});
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(&wide[0], bytes.data(), wide.size() * sizeof(wchar_t));
    return wide;
}

std::string WideToNarrow(unsigned codePage, std::wstring_view text) {
    text = text.substr(0, text.find(L'\0'));
    return Convert(Converters().Get(codePage, false), reinterpret_cast<const char*>(text.data()),
                   text.size() * sizeof(wchar_t), sizeof(wchar_t), "?");
}

}  // namespace platform
