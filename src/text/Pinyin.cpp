// Pinyin of GB2312 text: looks each character's syllable up in the generated table.
#include "text/Pinyin.h"

#include "text/PinyinTable.h"

namespace {

const char* SyllableOf(int code) {
    if (code < 1 || code > pinyin_table::kCodeCount) return pinyin_table::kSyllables[0];
    return pinyin_table::kSyllables[pinyin_table::kSyllableOfCode[code - 1]];
}

// Only ASCII letters change case: the table's lü and nü spellings carry GB2312 bytes that
// must come through untouched.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string GetPinyin(std::string_view ansi, std::string& initials) {
    std::string full;
    initials.clear();
    full.reserve(ansi.size() * 3);
    initials.reserve(ansi.size());
    const std::size_t size = ansi.size();
    for (std::size_t i = 0; i < size;) {
        const auto lead = static_cast<unsigned char>(ansi[i]);
        if (lead < 0x80) {
            const char c = AsciiLower(static_cast<char>(lead));
            full += c;
            initials += c;
            ++i;
            continue;
        }
        // 0x80 is a character of its own in code page 936 (the euro sign), not a lead byte;
        // taking the byte after it as a trail byte would drop that byte from the pinyin.
        if (lead == 0x80) {
            ++i;
            continue;
        }
        if (i + 1 == size) break;
        const auto trail = static_cast<unsigned char>(ansi[i + 1]);
        i += 2;
        if (lead < 0xA1 || trail < 0xA1) continue;  // GBK beyond GB2312: no reading
        const char* syllable = SyllableOf(lead * 100 + trail - 16160);
        initials += AsciiLower(syllable[0]);
        for (const char* p = syllable; *p; ++p) full += AsciiLower(*p);
    }
    return full;
}

std::string GetPinyinSyllable(int code) {
    return SyllableOf(code);
}
