// The generated syllable table behind GetPinyin: a syllable index for every GB2312 zone-position code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pinyin_table {

// Upper-case toneless syllables; entry 0 is "?", the answer for codes without a reading.
constexpr std::size_t kSyllableCount = 403;
extern const char* const kSyllables[kSyllableCount];

// Zone-position codes run 101..9494; entry code - 1 is the code's index into kSyllables.
constexpr int kCodeCount = 9494;
extern const std::uint16_t kSyllableOfCode[kCodeCount];

}  // namespace pinyin_table
