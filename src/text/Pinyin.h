// Pinyin of GB2312 text: the full pinyin and the initials, for searching answers by Latin letters.
#pragma once

#include <string>
#include <string_view>

// `ansi` is text in the ANSI code page (GBK). Returns the full pinyin and stores the initials.
std::string GetPinyin(std::string_view ansi, std::string& initials);
// The upper-case syllable of a GB2312 zone-position code, or "?" when the table has none.
std::string GetPinyinSyllable(int code);
