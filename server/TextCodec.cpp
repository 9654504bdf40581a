// GBK and UTF-8 conversions for the server; the client sends account fields in GBK.
#include "TextCodec.h"

#include <cerrno>
#include <iconv.h>

namespace qvserver {

namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string out;
    // Runs one iconv pass from `from` to `to`. It returns nothing if the converter cannot be
    // opened or if the input has an invalid or truncated sequence. Empty input skips the loop and
    // yields an empty string.
    out.resize(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t used = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* dest = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t rc = iconv(cd, &in, &inLeft, &dest, &outLeft);
        // iconv has moved dest forward and shrunk outLeft, so the count of bytes written is
        // rebuilt from the space left before any resize moves the buffer.
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            // Doubling keeps `used`. The next pass rebuilds dest from out.data() because resize
            // may reallocate.
            out.resize(out.size() * 2);
            continue;
        }
        ok = false;  // EILSEQ or EINVAL: an invalid or truncated sequence
        break;
    }
    iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    out.resize(used);
    return out;
}

}  // namespace

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    // Pure ASCII reads the same in GBK and in UTF-8, so it is returned unchanged without opening a
    // converter.
    bool ascii = true;
    for (unsigned char c : gbk) {
        ascii = ascii && c < 0x80;
    }
    if (ascii) {
        return std::string(gbk);
    }
    return Convert("UTF-8", "CP936", gbk);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
    // Malformed UTF-8 is turned away by the strict check below before iconv sees it.
    if (!IsValidUtf8(utf8)) {
        return std::nullopt;
    }
    return Convert("CP936", "UTF-8", utf8);
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned int cp = 0;
        // The lead byte sets how many continuation bytes follow and seeds cp with its payload
        // bits. 0xC0 and 0xC1 fall to the else branch because they could only start overlong
        // two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // There must be `extra` more bytes after index i. For example, a three-byte lead in the
        // next-to-last position fails here.
        if (i + static_cast<size_t>(extra) >= bytes.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((t & 0xC0) != 0x80) {
                return false;
            }
            // Example: E4 B8 AD gives cp 0x4, then 0x138, then 0x4E2D.
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

size_t CodePointCount(std::string_view utf8) {
    size_t count = 0;
    for (unsigned char c : utf8) {
        // Every byte that is not a 10xxxxxx continuation byte counts once. "中a" is four bytes and
        // counts 2.
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

std::string Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0;
    size_t end = text.size();
    // Text made only of blanks ends with begin equal to end, so the result is an empty string.
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multibyte characters lie outside 'A'..'Z', so they pass through unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace qvserver
