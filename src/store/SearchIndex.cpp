// The search index: each answer's searchable text once, folded as LIKE compares it, with the rows
// holding each pair of bytes, and the answers kept in result order.
#include "store/SearchIndex.h"

#include "store/SQLiteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <set>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// The parts of the result: answers found by their question come before those found by their text.
enum PartIndex { kQuestionPart, kTextPart, kParts };

// The texts are kept in groups of columns, each with its own buffer and pairs, so that a keyword is
// looked for only where its pairs are: the question columns together (they are short), then the
// reply text, its full pinyin and its initials each apart.
struct GroupColumns {
    PartIndex part;
    int first;  // first column of kSelect
    int count;
};
const GroupColumns kGroupColumns[] = {{kQuestionPart, 2, 3}, {kTextPart, 5, 1}, {kTextPart, 6, 1}, {kTextPart, 7, 1}};

// Columns of kSelect: the id, the rank, then three texts of each part.
enum { kColumnFaqId, kColumnSendCount };
const char* const kSelect =
    "select FaqId, sendcount, Question, QuestionPyInfo, QuestionShortPyInfo, Name, NamePyInfo, ShortPyInfo"
    " from T_Faq_Info";

// Longer LIKE patterns make SQLite fail the statement, and the search then finds nothing.
constexpr std::size_t kMaxPatternBytes = 50000;
// Zero bytes after the last text, so that a vector load at any text position stays in the buffer.
constexpr std::size_t kPadding = 64;
// Reading this many written rows one by one costs more than reading every row.
constexpr std::size_t kMaxRowsToRefresh = 4096;
// Beyond this many written rows the rank is sorted again rather than patched row by row.
constexpr std::size_t kMaxRowsToPlace = 64;
// Rows read at a time when every row is read.
constexpr int kRowsPerRead = 4096;
// Rows noted by the hook before a search; more than this and every row is read anyway.
constexpr std::size_t kMaxPendingRows = 1 << 18;

using Bitmap = std::vector<std::uint64_t>;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bitmaps are read a half word at a time");

// A slot's bit read from the 32-bit half of its word (the words are little-endian), so that the
// 32-bit build shifts one register rather than a pair.
unsigned BitAt(const Bitmap& bits, std::uint32_t slot) {
    std::uint32_t half = 0;
    std::memcpy(&half, reinterpret_cast<const char*>(bits.data()) + (slot >> 5) * sizeof half, sizeof half);
    return (half >> (slot & 31)) & 1;
}

bool TestBit(const Bitmap& bits, std::uint32_t slot) {
    return (slot >> 6) < bits.size() && BitAt(bits, slot) != 0;
}

void SetBit(Bitmap& bits, std::uint32_t slot) {
    bits[slot >> 6] |= std::uint64_t{1} << (slot & 63);
}

int CountTrailingZeros(std::uint64_t word) {
    return __builtin_ctzll(word);
}

std::size_t CountBits(const Bitmap& bits) {
    std::size_t count = 0;
    for (std::uint64_t word : bits) {
        count += static_cast<std::size_t>(__builtin_popcountll(word));
    }
    return count;
}

char FoldByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// LIKE ignores the case of ASCII letters only; folding both sides lets bytes be compared.
std::string Fold(const std::string& text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldByte);
    return folded;
}

// Whether every character of the text is well-formed UTF-8 that LIKE reads as itself: then a byte
// match is a character match. Anything else (overlong forms, surrogates, stray continuation bytes,
// U+FFFE and U+FFFF, which LIKE reads as U+FFFD) is matched character by character instead.
bool IsRegular(const unsigned char* text, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time: every pinyin text is ASCII.
        std::uint64_t eight = 0;
        if (size - i >= 8 && (std::memcpy(&eight, text + i, 8), (eight & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        const unsigned c = text[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Most hanzi: a lead byte whose second byte may be any continuation byte.
        if (c >= 0xE1 && c <= 0xEC && size - i >= 3 && (text[i + 1] & 0xC0) == 0x80 && (text[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (size - i < length || text[i + 1] < low || text[i + 1] > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if ((text[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        if (c == 0xEF && text[i + 1] == 0xBF && text[i + 2] >= 0xBE) {
            return false;
        }
        i += length;
    }
    return true;
}

// One character as SQLite's LIKE reads it from NUL-terminated UTF-8: a lead byte takes every
// continuation byte after it, and a value that is no character becomes U+FFFD.
std::uint32_t ReadLikeChar(const unsigned char*& p) {
    std::uint32_t c = *p++;
    if (c < 0xC0) {
        return c;
    }
    c = c < 0xE0 ? c & 0x1F : c < 0xF0 ? c & 0x0F : c < 0xF8 ? c & 0x07 : c < 0xFC ? c & 0x03 : c < 0xFE ? c & 0x01 : 0;
    while ((*p & 0xC0) == 0x80) {
        c = (c << 6) + (0x3F & *p++);
    }
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) {
        c = 0xFFFD;
    }
    return c;
}

std::vector<std::uint32_t> DecodePattern(const std::string& pattern) {
    std::vector<std::uint32_t> chars;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.c_str());
    while (*p) {
        chars.push_back(ReadLikeChar(p));
    }
    return chars;
}

// LIKE of a folded NUL-terminated text: "%" any run of characters, "_" one character. Greedy with a
// single point to return to, which is exact for these two wildcards and never exponential.
bool LikeMatch(const std::vector<std::uint32_t>& pattern, const unsigned char* text) {
    std::size_t p = 0;
    std::size_t starP = std::string::npos;
    const unsigned char* starT = nullptr;
    while (*text) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starT = text;
            continue;
        }
        const unsigned char* next = text;
        const std::uint32_t c = ReadLikeChar(next);
        if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == c)) {
            ++p;
            text = next;
            continue;
        }
        if (starP == std::string::npos) {
            return false;
        }
        p = starP;
        ReadLikeChar(starT);
        text = starT;
    }
    while (p < pattern.size() && pattern[p] == '%') {
        ++p;
    }
    return p == pattern.size();
}

// A keyword looked for in texts (two bytes or more), with the two of its positions whose bytes are
// rarest in those texts: the finders look for places where both match before comparing the rest.
struct Needle {
    const std::string& bytes;
    std::size_t first;
    std::size_t second;  // above `first`
};

// Whether `size` bytes at `text` contain the needle. The bytes after the text may be read, never
// used: the buffer has kPadding bytes after its last text.
bool ContainsPlain(const char* text, std::size_t size, const Needle& needle) {
    const std::size_t m = needle.bytes.size();
    for (std::size_t i = 0; i + m <= size; ++i) {
        const void* at = std::memchr(text + i, needle.bytes[0], size - m - i + 1);
        if (!at) {
            return false;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(at) - text);
        if (std::memcmp(text + i, needle.bytes.data(), m) == 0) {
            return true;
        }
    }
    return false;
}

#if defined(__SSE2__) || defined(__x86_64__) || defined(__i386__)
#define QV_SIMD_FIND 1

// Positions whose two chosen bytes both match are the candidates, a vector's width at a time;
// `mask` bit i stands for position `i` + i.
inline bool CheckCandidates(const char* text, const Needle& needle, std::size_t i, std::uint32_t mask) {
    while (mask != 0) {
        const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
        if (std::memcmp(text + at, needle.bytes.data(), needle.bytes.size()) == 0) {
            return true;
        }
        mask &= mask - 1;
    }
    return false;
}

// Mask of the positions `i` + 0 .. `width` - 1 that may start the needle (up to `lastStart`).
inline std::uint32_t InRange(std::size_t i, std::size_t lastStart, std::size_t width) {
    return lastStart - i < width - 1 ? static_cast<std::uint32_t>((std::uint64_t{2} << (lastStart - i)) - 1)
                                     : ~std::uint32_t{0};
}

__attribute__((target("sse2"))) bool ContainsSse2(const char* text, std::size_t size, const Needle& needle) {
    const std::size_t m = needle.bytes.size();
    if (size < m) {
        return false;
    }
    const std::size_t lastStart = size - m;
    const __m128i first = _mm_set1_epi8(needle.bytes[needle.first]);
    const __m128i second = _mm_set1_epi8(needle.bytes[needle.second]);
    for (std::size_t i = 0; i <= lastStart; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + needle.first));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + needle.second));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        if (mask != 0 && CheckCandidates(text, needle, i, mask & InRange(i, lastStart, 16))) {
            return true;
        }
    }
    return false;
}

__attribute__((target("avx2"))) bool ContainsAvx2(const char* text, std::size_t size, const Needle& needle) {
    const std::size_t m = needle.bytes.size();
    if (size < m) {
        return false;
    }
    const std::size_t lastStart = size - m;
    const __m256i first = _mm256_set1_epi8(needle.bytes[needle.first]);
    const __m256i second = _mm256_set1_epi8(needle.bytes[needle.second]);
    for (std::size_t i = 0; i <= lastStart; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + needle.first));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + needle.second));
        const auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second))));
        if (mask != 0 && CheckCandidates(text, needle, i, mask & InRange(i, lastStart, 32))) {
            return true;
        }
    }
    return false;
}
#endif

using ContainsFunction = bool (*)(const char*, std::size_t, const Needle&);

// The widest finder the processor runs.
ContainsFunction PickContains() {
#if defined(QV_SIMD_FIND)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return ContainsAvx2;
    }
    if (__builtin_cpu_supports("sse2")) {
        return ContainsSse2;
    }
#endif
    return ContainsPlain;
}

const ContainsFunction Contains = PickContains();

// Posting keys. An ASCII byte is keyed with the byte after it (a text's last byte with the NUL
// after it), which answers keywords of one or two ASCII bytes exactly. A character beyond ASCII is
// keyed by itself and by itself with the character after it, hashed into the keys whose first byte
// would not be ASCII: a pair of bytes inside a hanzi says little (most hanzi share their first
// byte), a pair of hanzi narrows a search down to the rows that hold the word.
unsigned PairKey(unsigned char first, unsigned char second) {
    return (unsigned{first} << 8) | second;
}

unsigned HashedKey(std::uint32_t first, std::uint32_t second) {
    std::uint64_t x = (std::uint64_t{first} << 32) | second;
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ull;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dull;
    return 0x8000u | static_cast<unsigned>(x >> 49);
}

// No character has this value: the key of a character alone.
constexpr std::uint32_t kAlone = 0xFFFFFFFFu;

// The character at `p` of well-formed UTF-8 and its length in bytes.
std::uint32_t DecodeRegular(const unsigned char* p, std::size_t& length) {
    const unsigned c = p[0];
    if (c < 0x80) {
        length = 1;
        return c;
    }
    if (c < 0xE0) {
        length = 2;
        return ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    }
    if (c < 0xF0) {
        length = 3;
        return ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    }
    length = 4;
    return ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
}

// Every key of well-formed UTF-8 (repeats included): the texts, each followed by its NUL, or a
// keyword, whose keys are then some of the keys of every text that holds it (its last character
// has no follower).
template <typename Visit>
void ForEachKey(const unsigned char* bytes, std::size_t size, Visit visit) {
    std::size_t i = 0;
    while (i < size) {
        const unsigned c = bytes[i];
        if (c < 0x80) {
            if (c != 0 && i + 1 < size) {
                visit(PairKey(static_cast<unsigned char>(c), bytes[i + 1]));
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        const std::uint32_t character = DecodeRegular(bytes + i, length);
        visit(HashedKey(character, kAlone));
        i += length;
        if (i < size && bytes[i] != 0) {
            std::size_t nextLength = 0;
            visit(HashedKey(character, DecodeRegular(bytes + i, nextLength)));
        }
    }
}

// --- the connection's update hook, shared by every index on one connection ----------------------

struct Listeners {
    std::mutex lock;
    std::vector<SearchIndex*> indexes;
};

// Never destroyed: indexes held by other objects of static storage still leave it at exit.
std::mutex& RegistryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<sqlite3*, std::unique_ptr<Listeners>>& Registry() {
    static auto* registry = new std::map<sqlite3*, std::unique_ptr<Listeners>>;
    return *registry;
}

void Dispatch(void* argument, int, const char* database, const char* table, sqlite3_int64 rowId) {
    auto* listeners = static_cast<Listeners*>(argument);
    const std::lock_guard<std::mutex> guard(listeners->lock);
    for (SearchIndex* index : listeners->indexes) {
        index->RowWritten(database, table, rowId);
    }
}

void Listen(sqlite3* handle, SearchIndex* index) {
    const std::lock_guard<std::mutex> guard(RegistryLock());
    std::unique_ptr<Listeners>& listeners = Registry()[handle];
    if (!listeners) {
        listeners = std::make_unique<Listeners>();
    }
    {
        const std::lock_guard<std::mutex> listenersGuard(listeners->lock);
        listeners->indexes.push_back(index);
    }
    sqlite3_update_hook(handle, Dispatch, listeners.get());
}

void StopListening(sqlite3* handle, SearchIndex* index, bool open) {
    const std::lock_guard<std::mutex> guard(RegistryLock());
    const auto found = Registry().find(handle);
    if (found == Registry().end()) {
        return;
    }
    bool empty = false;
    {
        Listeners& listeners = *found->second;
        const std::lock_guard<std::mutex> listenersGuard(listeners.lock);
        listeners.indexes.erase(std::remove(listeners.indexes.begin(), listeners.indexes.end(), index),
                                listeners.indexes.end());
        empty = listeners.indexes.empty();
    }
    if (!empty) {
        return;
    }
    // Once the hook is gone no write can be inside Dispatch: both hold the connection's mutex.
    if (open) {
        sqlite3_update_hook(handle, nullptr, nullptr);
    }
    Registry().erase(found);
}

}  // namespace

// The rows holding each key of a group's texts (see ForEachKey): a sorted list of slots while few
// rows hold it, a bitmap of all slots once that is smaller.
struct SearchIndex::Postings {
    struct List {
        std::vector<std::uint32_t> slots;
        Bitmap bits;
        std::uint32_t count = 0;
    };

    std::vector<std::int32_t> listOf = std::vector<std::int32_t>(65536, -1);
    std::vector<List> lists;

    const List* Find(unsigned key) const {
        const std::int32_t at = listOf[key];
        return at < 0 ? nullptr : &lists[static_cast<std::size_t>(at)];
    }

    void Add(unsigned key, std::uint32_t slot, std::size_t slotCount) {
        if (listOf[key] < 0) {
            listOf[key] = static_cast<std::int32_t>(lists.size());
            lists.emplace_back();
        }
        List& list = lists[static_cast<std::size_t>(listOf[key])];
        if (!list.bits.empty()) {
            if ((slot >> 6) >= list.bits.size()) {
                list.bits.resize((slotCount + 63) / 64);
            }
            if (!TestBit(list.bits, slot)) {
                SetBit(list.bits, slot);
                ++list.count;
            }
            return;
        }
        if (list.slots.empty() || list.slots.back() < slot) {
            list.slots.push_back(slot);
        } else {
            const auto at = std::lower_bound(list.slots.begin(), list.slots.end(), slot);
            if (at != list.slots.end() && *at == slot) {
                return;
            }
            list.slots.insert(at, slot);
        }
        ++list.count;
        if (std::size_t{list.count} * 32 > slotCount) {
            list.bits.assign((slotCount + 63) / 64, 0);
            for (std::uint32_t s : list.slots) {
                SetBit(list.bits, s);
            }
            std::vector<std::uint32_t>().swap(list.slots);
        }
    }

    // Adds the slots of one 64-slot block at once (`word` bit i: slot block * 64 + i), blocks in
    // ascending order; used when every row is posted.
    void AddWord(unsigned key, std::size_t block, std::uint64_t word, std::size_t slotCount) {
        if (listOf[key] < 0) {
            listOf[key] = static_cast<std::int32_t>(lists.size());
            lists.emplace_back();
        }
        List& list = lists[static_cast<std::size_t>(listOf[key])];
        list.count += static_cast<std::uint32_t>(__builtin_popcountll(word));
        if (!list.bits.empty()) {
            list.bits[block] |= word;
            return;
        }
        for (; word != 0; word &= word - 1) {
            list.slots.push_back(static_cast<std::uint32_t>(block * 64 + static_cast<std::size_t>(CountTrailingZeros(word))));
        }
        if (std::size_t{list.count} * 32 > slotCount) {
            list.bits.assign((slotCount + 63) / 64, 0);
            for (std::uint32_t s : list.slots) {
                SetBit(list.bits, s);
            }
            std::vector<std::uint32_t>().swap(list.slots);
        }
    }

    void Remove(unsigned key, std::uint32_t slot) {
        if (listOf[key] < 0) {
            return;
        }
        List& list = lists[static_cast<std::size_t>(listOf[key])];
        if (!list.bits.empty()) {
            if (TestBit(list.bits, slot)) {
                list.bits[slot >> 6] &= ~(std::uint64_t{1} << (slot & 63));
                --list.count;
            }
            return;
        }
        const auto at = std::lower_bound(list.slots.begin(), list.slots.end(), slot);
        if (at != list.slots.end() && *at == slot) {
            list.slots.erase(at);
            --list.count;
        }
    }

    std::size_t Bytes() const {
        std::size_t bytes = listOf.capacity() * sizeof(std::int32_t) + lists.capacity() * sizeof(List);
        for (const List& list : lists) {
            bytes += list.slots.capacity() * sizeof(std::uint32_t) + list.bits.capacity() * sizeof(std::uint64_t);
        }
        return bytes;
    }
};

namespace {

std::uint64_t WordAt(const Bitmap& bits, std::size_t w) {
    return w < bits.size() ? bits[w] : 0;
}

// The slots in every list (the rarest first), leaving out those already found in this part or in
// the part listed before it (a row is listed once, in the first part that finds it). Bitmaps are
// met a word at a time, sorted lists slot by slot.
void FilterCandidates(const std::vector<const SearchIndex::Postings::List*>& lists, const Bitmap& found,
                      const Bitmap& foundEarlier, std::vector<std::uint32_t>& candidates) {
    candidates.clear();
    std::vector<const Bitmap*> maps;
    std::vector<const std::vector<std::uint32_t>*> sorted;
    for (std::size_t f = 1; f < lists.size(); ++f) {
        if (lists[f]->bits.empty()) {
            sorted.push_back(&lists[f]->slots);
        } else {
            maps.push_back(&lists[f]->bits);
        }
    }
    // Slots come in ascending order, so each sorted list is walked once.
    std::vector<std::size_t> cursor(sorted.size(), 0);
    auto inSorted = [&](std::uint32_t slot) {
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            const std::vector<std::uint32_t>& slots = *sorted[k];
            std::size_t& at = cursor[k];
            while (at < slots.size() && slots[at] < slot) {
                ++at;
            }
            if (at == slots.size() || slots[at] != slot) {
                return false;
            }
        }
        return true;
    };
    const SearchIndex::Postings::List& driver = *lists[0];
    if (driver.bits.empty()) {
        for (std::uint32_t slot : driver.slots) {
            if (TestBit(found, slot) || TestBit(foundEarlier, slot)) {
                continue;
            }
            const bool inMaps = std::all_of(maps.begin(), maps.end(), [slot](const Bitmap* bits) { return TestBit(*bits, slot); });
            if (inMaps && inSorted(slot)) {
                candidates.push_back(slot);
            }
        }
        return;
    }
    for (std::size_t w = 0; w < driver.bits.size(); ++w) {
        std::uint64_t word = driver.bits[w] & ~WordAt(found, w) & ~WordAt(foundEarlier, w);
        for (std::size_t k = 0; k < maps.size() && word != 0; ++k) {
            word &= WordAt(*maps[k], w);
        }
        for (; word != 0; word &= word - 1) {
            const auto slot = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(CountTrailingZeros(word)));
            if (inSorted(slot)) {
                candidates.push_back(slot);
            }
        }
    }
}

}  // namespace

// The texts of one group of columns of every row, back to back: each column folded, cut at its
// first NUL (LIKE reads no further) and followed by a NUL; a NULL column is left out, as it matches
// nothing. Rows whose text is not regular UTF-8 are matched character by character, not posted.
struct SearchIndex::Group {
    std::string text = std::string(kPadding, '\0');
    std::vector<std::uint32_t> start;   // by slot
    std::vector<std::uint32_t> length;  // by slot; 0: no column that is not NULL
    std::vector<bool> irregular;        // by slot
    std::set<std::uint32_t> irregularSlots;
    std::size_t garbage = 0;            // bytes of text no row uses any more
    std::uint32_t byteCount[256] = {};  // how often each byte occurs, as of the last reading of every row
    Postings postings;

    // While every row is read the padding is left off, so that texts are only appended.
    bool loading = false;

    const char* Segment(std::uint32_t slot) const { return text.data() + start[slot]; }
    std::size_t Used() const { return text.size() - (loading ? 0 : kPadding); }

    void Grow(std::size_t slots) {
        if (start.size() < slots) {
            start.resize(slots, 0);
            length.resize(slots, 0);
            irregular.resize(slots, false);
        }
    }

    // Every key of a row's text, repeats included.
    template <typename Visit>
    void ForEachKeyOf(std::uint32_t slot, Visit visit) const {
        ForEachKey(reinterpret_cast<const unsigned char*>(Segment(slot)), length[slot], visit);
    }

    void Post(std::uint32_t slot, std::size_t slotCount) {
        if (irregular[slot]) {
            irregularSlots.insert(slot);
            return;
        }
        ForEachKeyOf(slot, [&](unsigned key) { postings.Add(key, slot, slotCount); });
    }

    // Posts every row: the pairs of 64 rows are gathered into one word per pair first, so that each
    // list is touched once per 64 rows rather than once per row.
    void PostAll(std::size_t slotCount) {
        std::vector<std::uint64_t> words(65536, 0);
        std::vector<unsigned> touched;
        for (std::size_t block = 0; block * 64 < slotCount; ++block) {
            const std::size_t end = std::min(slotCount, block * 64 + 64);
            for (std::size_t slot = block * 64; slot < end; ++slot) {
                if (irregular[slot]) {
                    irregularSlots.insert(static_cast<std::uint32_t>(slot));
                    continue;
                }
                const std::uint64_t bit = std::uint64_t{1} << (slot & 63);
                ForEachKeyOf(static_cast<std::uint32_t>(slot), [&](unsigned key) {
                    std::uint64_t& word = words[key];
                    if (word == 0) {
                        touched.push_back(key);
                    }
                    word |= bit;
                });
            }
            for (unsigned key : touched) {
                postings.AddWord(key, block, words[key], slotCount);
                words[key] = 0;
            }
            touched.clear();
        }
    }

    void Clear(std::uint32_t slot) {
        if (irregular[slot]) {
            irregularSlots.erase(slot);
        } else {
            ForEachKeyOf(slot, [&](unsigned key) { postings.Remove(key, slot); });
        }
        garbage += length[slot];
        length[slot] = 0;
        irregular[slot] = false;
    }

    void CountBytes() {
        std::fill(std::begin(byteCount), std::end(byteCount), 0);
        for (const char byte : text) {
            ++byteCount[static_cast<unsigned char>(byte)];
        }
    }

    // The keyword with the two of its positions whose bytes are rarest in these texts.
    Needle Choose(const std::string& keyword) const {
        std::size_t rarest = 0;
        std::size_t next = 1;
        const auto count = [&](std::size_t at) { return byteCount[static_cast<unsigned char>(keyword[at])]; };
        if (count(next) < count(rarest)) {
            std::swap(rarest, next);
        }
        for (std::size_t at = 2; at < keyword.size(); ++at) {
            if (count(at) < count(rarest)) {
                next = rarest;
                rarest = at;
            } else if (count(at) < count(next)) {
                next = at;
            }
        }
        return Needle{keyword, std::min(rarest, next), std::max(rarest, next)};
    }

    // Stores a row's new text; false when it is the text already stored.
    bool Store(std::uint32_t slot, const std::string& segment, bool posted, std::size_t slotCount) {
        const bool regular = IsRegular(reinterpret_cast<const unsigned char*>(segment.data()), segment.size());
        if (length[slot] == segment.size() && irregular[slot] == !regular &&
            std::memcmp(Segment(slot), segment.data(), segment.size()) == 0) {
            return false;
        }
        if (posted) {
            Clear(slot);
        }
        start[slot] = static_cast<std::uint32_t>(Used());
        length[slot] = static_cast<std::uint32_t>(segment.size());
        irregular[slot] = !regular;
        if (loading) {
            text.append(segment);
        } else {
            text.insert(Used(), segment);
        }
        if (posted) {
            Post(slot, slotCount);
        }
        return true;
    }

    // Writes the used texts back to back again once most of the buffer is stale.
    void Compact(const std::vector<bool>& used) {
        if (garbage < (1u << 20) || garbage * 2 < Used()) {
            return;
        }
        std::string packed;
        packed.reserve(Used() - garbage + kPadding);
        for (std::uint32_t slot = 0; slot < start.size(); ++slot) {
            if (slot < used.size() && used[slot] && length[slot] > 0) {
                const std::uint32_t at = static_cast<std::uint32_t>(packed.size());
                packed.append(Segment(slot), length[slot]);
                start[slot] = at;
            }
        }
        packed.append(kPadding, '\0');
        text.swap(packed);
        garbage = 0;
    }

    std::size_t Bytes() const {
        return text.capacity() + (start.capacity() + length.capacity()) * sizeof(std::uint32_t) +
               irregular.capacity() / 8 + irregularSlots.size() * 40 + postings.Bytes();
    }
};

SearchIndex::SearchIndex(sqlw::SQLiteDatabase& database, const std::map<int, FaqInfo*>* tree)
    : m_db(database), m_tree(tree) {
    for (auto& group : m_groups) {
        group = std::make_unique<Group>();
    }
    if (m_db.IsOpen()) {
        m_hooked = m_db.Handle();
        Listen(m_hooked, this);
    }
}

SearchIndex::SearchIndex(sqlw::SQLiteDatabase& database, Unhooked) : m_db(database), m_tree(nullptr) {
    for (auto& group : m_groups) {
        group = std::make_unique<Group>();
    }
}

SearchIndex::~SearchIndex() {
    if (m_builder.joinable()) {
        m_cancel = true;
        m_builder.join();
    }
    if (m_hooked) {
        StopListening(m_hooked, this, m_db.IsOpen() && m_db.Handle() == m_hooked);
    }
}

const FaqInfo* SearchIndex::TreeAnswer(int faqId) const {
    if (!m_tree) {
        return nullptr;
    }
    const auto found = m_tree->find(faqId);
    return found == m_tree->end() ? nullptr : found->second;
}

void SearchIndex::RowWritten(const char* database, const char* table, long long rowId) {
    const bool answer = std::strcmp(database, "main") == 0 && sqlite3_stricmp(table, "T_Faq_Info") == 0;
    const std::lock_guard<std::mutex> guard(m_noteLock);
    ++m_hookedChanges;
    if (!answer || m_overflow) {
        return;
    }
    if (m_pending.size() >= kMaxPendingRows) {
        m_overflow = true;
        std::vector<long long>().swap(m_pending);
        return;
    }
    m_pending.push_back(rowId);
}

long long SearchIndex::TotalChanges() const {
    return sqlite3_total_changes64(m_db.Handle());
}

int SearchIndex::DataVersion() const {
    // Changes when another connection commits; this connection's own writes reach the hook. No
    // statement is kept between searches, so that the connection can always be closed.
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(m_db.Handle(), "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    return version;
}

// --- keeping the rows ---------------------------------------------------------------------------

bool SearchIndex::RankBefore(std::uint32_t a, std::uint32_t b) const {
    const Rank& ra = m_rank[a];
    const Rank& rb = m_rank[b];
    if (ra.null != rb.null) {
        return !ra.null;
    }
    if (!ra.null && ra.count != rb.count) {
        return ra.count > rb.count;
    }
    return m_slotFaqId[a] < m_slotFaqId[b];
}

void SearchIndex::SortOrder() {
    m_order.clear();
    // Whole counts (all a program writes) sort as one integer key each, in an array of their own;
    // any other count leaves the sort to RankBefore.
    struct Key {
        std::uint64_t rank;  // ascending in result order: NULL last
        std::int64_t faqId;
        std::uint32_t slot;
        bool operator<(const Key& other) const {
            return rank != other.rank ? rank < other.rank : faqId < other.faqId;
        }
    };
    std::vector<Key> keys;
    keys.reserve(m_slotUsed.size());
    bool whole = true;
    constexpr long double kLimit = 9.2e18L;  // within the range of a 63-bit count
    for (std::uint32_t slot = 0; slot < m_slotUsed.size() && whole; ++slot) {
        if (!m_slotUsed[slot]) {
            continue;
        }
        const Rank& rank = m_rank[slot];
        std::uint64_t key = ~std::uint64_t{0};
        if (!rank.null) {
            const long double count = rank.count;
            whole = count > -kLimit && count < kLimit && count == static_cast<long double>(static_cast<std::int64_t>(count));
            // Larger counts first; within the limit no count reaches the key of NULL.
            key = ~(static_cast<std::uint64_t>(static_cast<std::int64_t>(count)) ^ (std::uint64_t{1} << 63));
        }
        keys.push_back({key, m_slotFaqId[slot], slot});
    }
    if (whole) {
        std::sort(keys.begin(), keys.end());
        for (const Key& key : keys) {
            m_order.push_back(key.slot);
        }
    } else {
        for (std::uint32_t slot = 0; slot < m_slotUsed.size(); ++slot) {
            if (m_slotUsed[slot]) {
                m_order.push_back(slot);
            }
        }
        std::sort(m_order.begin(), m_order.end(), [this](std::uint32_t a, std::uint32_t b) { return RankBefore(a, b); });
    }
    m_rankOf.assign(m_slotUsed.size(), 0);
    m_orderFaqId.resize(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        m_rankOf[m_order[i]] = static_cast<std::uint32_t>(i);
        m_orderFaqId[i] = m_slotFaqId[m_order[i]];
    }
}

void SearchIndex::TakeOutOfOrder(std::uint32_t slot) {
    const std::size_t at = m_rankOf[slot];
    m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(at));
    m_orderFaqId.erase(m_orderFaqId.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < m_order.size(); ++i) {
        m_rankOf[m_order[i]] = static_cast<std::uint32_t>(i);
    }
}

void SearchIndex::PlaceInOrder(std::uint32_t slot) {
    const auto at = std::lower_bound(m_order.begin(), m_order.end(), slot,
                                     [this](std::uint32_t a, std::uint32_t b) { return RankBefore(a, b); });
    const std::size_t position = static_cast<std::size_t>(at - m_order.begin());
    m_order.insert(at, slot);
    m_orderFaqId.insert(m_orderFaqId.begin() + static_cast<std::ptrdiff_t>(position), m_slotFaqId[slot]);
    if (m_rankOf.size() < m_slotUsed.size()) {
        m_rankOf.resize(m_slotUsed.size(), 0);
    }
    for (std::size_t i = position; i < m_order.size(); ++i) {
        m_rankOf[m_order[i]] = static_cast<std::uint32_t>(i);
    }
}

// Reads the current row of `statement` (the columns of kSelect) into its slot. With `keepOrder`
// the rank order is patched at once; otherwise the caller sorts it afterwards.
void SearchIndex::ReadRow(sqlite3_stmt* statement, bool keepOrder, bool posted) {
    const int faqId = sqlite3_column_int(statement, kColumnFaqId);
    auto at = std::lower_bound(m_slotOf.begin(), m_slotOf.end(), std::make_pair(faqId, std::uint32_t{0}));
    const bool known = at != m_slotOf.end() && at->first == faqId;
    std::uint32_t slot = 0;
    if (known) {
        slot = at->second;
    } else {
        if (m_freeSlots.empty()) {
            slot = static_cast<std::uint32_t>(m_slotUsed.size());
            m_slotUsed.push_back(false);
            m_slotFaqId.push_back(0);
            m_rank.emplace_back();
            m_unrankableSlot.push_back(false);
            for (auto& group : m_groups) {
                group->Grow(m_slotUsed.size());
            }
        } else {
            slot = m_freeSlots.back();
            m_freeSlots.pop_back();
        }
        m_slotOf.insert(at, std::make_pair(faqId, slot));
        m_slotUsed[slot] = true;
        m_slotFaqId[slot] = faqId;
    }

    Rank rank;
    bool unrankable = false;
    switch (sqlite3_column_type(statement, kColumnSendCount)) {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        rank.null = false;
        rank.count = static_cast<long double>(sqlite3_column_int64(statement, kColumnSendCount));
        break;
    case SQLITE_FLOAT:
        rank.null = false;
        rank.count = sqlite3_column_double(statement, kColumnSendCount);
        break;
    default:
        unrankable = true;  // texts and blobs sort above every number
        break;
    }
    if (unrankable != m_unrankableSlot[slot]) {
        m_unrankable += unrankable ? 1 : -1;
        m_unrankableSlot[slot] = unrankable;
    }
    const bool rankChanged = !known || rank.null != m_rank[slot].null || rank.count != m_rank[slot].count;
    if (keepOrder && known && rankChanged) {
        TakeOutOfOrder(slot);
    }
    m_rank[slot] = rank;
    if (keepOrder && rankChanged) {
        PlaceInOrder(slot);
    }

    for (int g = 0; g < kGroups; ++g) {
        std::string& segment = m_segment;
        segment.clear();
        for (int index = kGroupColumns[g].first; index < kGroupColumns[g].first + kGroupColumns[g].count; ++index) {
            if (sqlite3_column_type(statement, index) == SQLITE_NULL) {
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            const std::size_t bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, index));
            const std::size_t size = text ? strnlen(text, bytes) : 0;
            const std::size_t from = segment.size();
            segment.resize(from + size + 1);
            char* out = &segment[from];
            for (std::size_t i = 0; i < size; ++i) {
                out[i] = FoldByte(text[i]);
            }
            out[size] = '\0';
        }
        Group& group = *m_groups[g];
        group.Store(slot, segment, posted && known, m_slotUsed.size());
        if (posted && !known) {
            group.Post(slot, m_slotUsed.size());
        }
    }
}

void SearchIndex::RemoveSlot(std::uint32_t slot, bool keepOrder) {
    for (auto& group : m_groups) {
        group->Clear(slot);
    }
    if (keepOrder) {
        TakeOutOfOrder(slot);
    }
    if (m_unrankableSlot[slot]) {
        --m_unrankable;
        m_unrankableSlot[slot] = false;
    }
    const auto at = std::lower_bound(m_slotOf.begin(), m_slotOf.end(), std::make_pair(m_slotFaqId[slot], std::uint32_t{0}));
    if (at != m_slotOf.end() && at->second == slot) {
        m_slotOf.erase(at);
    }
    m_slotUsed[slot] = false;
    m_freeSlots.push_back(slot);
}

bool SearchIndex::MarkStart(bool insideTransactionToo) {
    // While the connection's lock is held no statement of another thread is half done, so every row
    // written before this point has been committed and every later one reaches the hook.
    sqlite3* handle = m_db.Handle();
    sqlite3_mutex* mutex = sqlite3_db_mutex(handle);
    if (mutex) {
        sqlite3_mutex_enter(mutex);
    }
    const bool start = insideTransactionToo || sqlite3_get_autocommit(handle) != 0;
    if (start) {
        long long hooked = 0;
        {
            const std::lock_guard<std::mutex> guard(m_noteLock);
            m_pending.clear();
            m_overflow = false;
            hooked = m_hookedChanges;
        }
        m_changesSeen = TotalChanges() - hooked;
        m_dataVersion = DataVersion();
    }
    if (mutex) {
        sqlite3_mutex_leave(mutex);
    }
    return start;
}

void SearchIndex::ClearContent() {
    m_loaded = false;
    m_slotFaqId.clear();
    m_slotUsed.clear();
    m_freeSlots.clear();
    m_slotOf.clear();
    m_rank.clear();
    m_unrankableSlot.clear();
    m_unrankable = 0;
    m_order.clear();
    m_orderFaqId.clear();
    m_rankOf.clear();
    for (auto& group : m_groups) {
        group = std::make_unique<Group>();
    }
}

void SearchIndex::SwapContent(SearchIndex& other) {
    m_slotFaqId.swap(other.m_slotFaqId);
    m_slotUsed.swap(other.m_slotUsed);
    m_freeSlots.swap(other.m_freeSlots);
    m_slotOf.swap(other.m_slotOf);
    m_rank.swap(other.m_rank);
    m_unrankableSlot.swap(other.m_unrankableSlot);
    std::swap(m_unrankable, other.m_unrankable);
    m_order.swap(other.m_order);
    m_orderFaqId.swap(other.m_orderFaqId);
    m_rankOf.swap(other.m_rankOf);
    for (int g = 0; g < kGroups; ++g) {
        m_groups[g].swap(other.m_groups[g]);
    }
}

// Reads every row through `handle` into an empty content.
bool SearchIndex::ReadAll(sqlite3* handle, const std::atomic<bool>* cancel) {
    for (auto& group : m_groups) {
        group->text.clear();
        group->loading = true;
    }
    // In runs of rows, each its own read: a writer on another connection waits for one run at most.
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, (std::string(kSelect) + " where FaqId > ?1 order by FaqId limit ?2").c_str(), -1,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    sqlite3_int64 after = std::numeric_limits<sqlite3_int64>::min();
    for (int rows = kRowsPerRead; rows == kRowsPerRead;) {
        sqlite3_bind_int64(statement, 1, after);
        sqlite3_bind_int(statement, 2, kRowsPerRead);
        rows = 0;
        int rc = SQLITE_ROW;
        while ((!cancel || !cancel->load(std::memory_order_relaxed)) && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            after = sqlite3_column_int64(statement, kColumnFaqId);
            ReadRow(statement, false, false);
            ++rows;
        }
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(statement);
            return false;
        }
    }
    sqlite3_finalize(statement);
    for (auto& group : m_groups) {
        group->text.append(kPadding, '\0');
        group->text.shrink_to_fit();
        group->loading = false;
        group->CountBytes();
    }
    // The groups share nothing: the reply text and the question are posted on a second thread
    // while this one posts the pinyin, which halves the wait on a machine with two cores.
    const std::size_t slotCount = m_slotUsed.size();
    std::exception_ptr failure;
    std::thread helper([this, slotCount, &failure] {
        try {
            m_groups[1]->PostAll(slotCount);
            m_groups[0]->PostAll(slotCount);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    try {
        m_groups[2]->PostAll(slotCount);
        m_groups[3]->PostAll(slotCount);
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    SortOrder();
    return true;
}

bool SearchIndex::Reload() {
    ClearContent();
    MarkStart(true);
    m_loaded = ReadAll(m_db.Handle(), nullptr);
    return m_loaded;
}

bool SearchIndex::StartBuild() {
    if (!MarkStart(false)) {
        return false;  // the database answers until the transaction ends
    }
    ClearContent();
    m_built.reset(new SearchIndex(m_db, Unhooked{}));
    m_builtOk = false;
    m_builtDone = false;
    m_cancel = false;
    // The worker reads through the program's own connection (serialised: the program's statements
    // wait for one row at most), so that it sees every row this connection wrote, and a write of this
    // connection never waits for a lock the reading holds.
    m_builder = std::thread([this, handle = m_db.Handle()] {
        try {
            m_builtOk = m_built->ReadAll(handle, &m_cancel);
        } catch (...) {
            m_builtOk = false;  // out of memory: the searches keep asking the database
        }
        m_builtDone.store(true, std::memory_order_release);
    });
    return false;
}

bool SearchIndex::TakeBuilt() {
    m_builder.join();
    const bool ok = m_builtOk;
    if (ok) {
        SwapContent(*m_built);
    }
    m_built.reset();
    m_loaded = ok;
    return ok;
}

bool SearchIndex::InStep(bool wait) {
    if (m_builder.joinable()) {
        if (!wait && !m_builtDone.load(std::memory_order_acquire)) {
            return false;
        }
        // A worker that could not read the file leaves it to this thread, as before there were workers.
        if (!TakeBuilt() && !Reload()) {
            return false;
        }
    }
    if (CatchUp()) {
        return true;
    }
    return wait ? Reload() : StartBuild();
}

void SearchIndex::Prepare() {
    if (!m_db.IsOpen() || m_db.Handle() != m_hooked) {
        return;
    }
    const std::lock_guard<std::mutex> guard(m_lock);
    InStep(false);
}

bool SearchIndex::Refresh() {
    if (!m_db.IsOpen() || m_db.Handle() != m_hooked) {
        return false;
    }
    const std::lock_guard<std::mutex> guard(m_lock);
    return InStep(true);
}

bool SearchIndex::RefreshPending(std::vector<long long>& pending) {
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    if (pending.size() > kMaxRowsToRefresh) {
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db.Handle(), (std::string(kSelect) + " where FaqId = ?1").c_str(), -1, &statement,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    const bool keepOrder = pending.size() <= kMaxRowsToPlace;
    for (long long rowId : pending) {
        sqlite3_bind_int64(statement, 1, rowId);
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            ReadRow(statement, keepOrder, true);
        } else if (rc == SQLITE_DONE) {
            const int faqId = static_cast<int>(rowId);
            const auto at = std::lower_bound(m_slotOf.begin(), m_slotOf.end(), std::make_pair(faqId, std::uint32_t{0}));
            if (faqId == rowId && at != m_slotOf.end() && at->first == faqId) {
                RemoveSlot(at->second, keepOrder);
            }
        } else {
            sqlite3_finalize(statement);
            return false;
        }
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    if (!keepOrder) {
        SortOrder();
    }
    for (auto& group : m_groups) {
        group->Compact(m_slotUsed);
    }
    return true;
}

bool SearchIndex::CatchUp() {
    if (!m_loaded || DataVersion() != m_dataVersion) {
        return false;
    }
    const long long total = TotalChanges();
    std::vector<long long> pending;
    long long hooked = 0;
    bool overflow = false;
    {
        const std::lock_guard<std::mutex> guard(m_noteLock);
        pending.swap(m_pending);
        hooked = m_hookedChanges;
        overflow = m_overflow;
        m_overflow = false;
    }
    // More changes than rows the hook saw: a whole table was emptied at once.
    if (overflow || total - hooked > m_changesSeen) {
        return false;
    }
    return pending.empty() || RefreshPending(pending);
}

// --- matching -----------------------------------------------------------------------------------

void SearchIndex::MatchFast(const std::string& keyword, Bitmap (&hits)[2]) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(keyword.data());
    const std::vector<std::uint32_t> pattern = DecodePattern("%" + keyword + "%");
    std::vector<std::uint32_t> candidates;
    for (int g = 0; g < kGroups; ++g) {
        const Group& group = *m_groups[g];
        Bitmap& bits = hits[kGroupColumns[g].part];
        auto orInto = [&bits](const Postings::List* list) {
            if (!list) {
                return;
            }
            if (!list->bits.empty()) {
                for (std::size_t w = 0; w < list->bits.size() && w < bits.size(); ++w) {
                    bits[w] |= list->bits[w];
                }
                return;
            }
            for (std::uint32_t slot : list->slots) {
                SetBit(bits, slot);
            }
        };
        if (keyword.size() == 1) {
            // A byte is in a text when it starts a pair: every text ends with a NUL.
            for (unsigned next = 0; next < 256; ++next) {
                orInto(group.postings.Find(PairKey(bytes[0], static_cast<unsigned char>(next))));
            }
        } else if (keyword.size() == 2 && bytes[0] < 0x80 && bytes[1] < 0x80) {
            orInto(group.postings.Find(PairKey(bytes[0], bytes[1])));
        } else {
            // Rows holding every key of the keyword and not found yet, drawn from the rarest key;
            // then their text.
            std::vector<const Postings::List*> lists;
            bool absent = false;
            ForEachKey(bytes, keyword.size(), [&](unsigned key) {
                const Postings::List* list = group.postings.Find(key);
                absent = absent || !list || list->count == 0;
                lists.push_back(list);
            });
            if (!absent) {
                std::sort(lists.begin(), lists.end(), [](const Postings::List* a, const Postings::List* b) {
                    return a->count != b->count ? a->count < b->count : a < b;
                });
                lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
                FilterCandidates(lists, bits, hits[kQuestionPart], candidates);
                const Needle needle = group.Choose(keyword);
                // The texts are read from memory ahead of their turn, several at once.
                const std::size_t ahead = 16;
                for (std::size_t i = 0; i < candidates.size(); ++i) {
                    if (i + ahead < candidates.size()) {
                        const std::uint32_t next = candidates[i + ahead];
                        const char* at = group.Segment(next);
                        for (std::size_t line = 0; line < group.length[next] && line < 512; line += 64) {
                            __builtin_prefetch(at + line);
                        }
                    }
                    const std::uint32_t slot = candidates[i];
                    if (Contains(group.Segment(slot), group.length[slot], needle)) {
                        SetBit(bits, slot);
                    }
                }
            }
        }
        for (std::uint32_t slot : group.irregularSlots) {
            if (!TestBit(bits, slot) && MatchesLike(group, slot, pattern)) {
                SetBit(bits, slot);
            }
        }
    }
}

bool SearchIndex::MatchesLike(const Group& group, std::uint32_t slot, const std::vector<std::uint32_t>& pattern) {
    const auto* column = reinterpret_cast<const unsigned char*>(group.Segment(slot));
    const auto* end = column + group.length[slot];
    while (column < end) {
        if (LikeMatch(pattern, column)) {
            return true;
        }
        column += std::strlen(reinterpret_cast<const char*>(column)) + 1;
    }
    return false;
}

void SearchIndex::MatchLike(const std::string& pattern, Bitmap (&hits)[2]) const {
    const std::vector<std::uint32_t> chars = DecodePattern(pattern);
    for (int g = 0; g < kGroups; ++g) {
        Bitmap& bits = hits[kGroupColumns[g].part];
        for (std::uint32_t slot = 0; slot < m_slotUsed.size(); ++slot) {
            if (m_slotUsed[slot] && !TestBit(bits, slot) && MatchesLike(*m_groups[g], slot, chars)) {
                SetBit(bits, slot);
            }
        }
    }
}

void SearchIndex::Emit(Bitmap (&hits)[2], std::vector<int>& ids) const {
    Bitmap& question = hits[kQuestionPart];
    Bitmap& text = hits[kTextPart];
    for (std::size_t w = 0; w < text.size(); ++w) {
        text[w] &= ~question[w];
    }
    const std::size_t inQuestion = CountBits(question);
    const std::size_t inText = CountBits(text);
    if (inQuestion + inText == 0) {
        return;
    }
    const std::size_t base = ids.size();
    ids.resize(base + inQuestion + inText);
    if ((inQuestion + inText) * 32 < m_order.size()) {
        // Few answers: sort them by rank rather than walk every rank.
        std::size_t out = base;
        for (const Bitmap* bits : {&question, &text}) {
            std::vector<std::uint32_t> slots;
            for (std::size_t w = 0; w < bits->size(); ++w) {
                for (std::uint64_t word = (*bits)[w]; word != 0; word &= word - 1) {
                    slots.push_back(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(CountTrailingZeros(word))));
                }
            }
            std::sort(slots.begin(), slots.end(),
                      [this](std::uint32_t a, std::uint32_t b) { return m_rankOf[a] < m_rankOf[b]; });
            for (std::uint32_t slot : slots) {
                ids[out++] = m_slotFaqId[slot];
            }
        }
        return;
    }
    // Without a branch per rank: every id is written, and only a found one moves the output on. The
    // one spare entry at the end takes the last write of each pass.
    ids.push_back(0);
    std::size_t out = base;
    for (const Bitmap* bits : {&question, &text}) {
        const Bitmap& found = *bits;
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            const std::uint32_t slot = m_order[i];
            ids[out] = m_orderFaqId[i];
            out += BitAt(found, slot);
        }
    }
    ids.pop_back();
}

bool SearchIndex::Find(const std::string& keyword, std::vector<int>& ids) {
    if (!m_db.IsOpen() || m_db.Handle() != m_hooked) {
        return false;
    }
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!InStep(false) || m_unrankable > 0) {
        return false;
    }
    // The statements match '%' || keyword || '%'; a pattern SQLite refuses finds nothing.
    if (keyword.size() + 2 > kMaxPatternBytes) {
        return true;
    }
    Bitmap hits[kParts];
    for (Bitmap& bits : hits) {
        bits.assign((m_slotUsed.size() + 63) / 64, 0);
    }
    // LIKE reads the pattern up to its first NUL: a keyword cut there loses the closing "%".
    const std::size_t nul = keyword.find('\0');
    const std::string folded = Fold(keyword.substr(0, nul));
    const std::string pattern = "%" + folded + (nul == std::string::npos ? "%" : "");
    if (nul != std::string::npos || folded.find_first_of("%_") != std::string::npos ||
        !IsRegular(reinterpret_cast<const unsigned char*>(folded.data()), folded.size())) {
        MatchLike(pattern, hits);
    } else if (folded.empty()) {
        // Every row with a column that is not NULL.
        for (int g = 0; g < kGroups; ++g) {
            for (std::uint32_t slot = 0; slot < m_slotUsed.size(); ++slot) {
                if (m_slotUsed[slot] && m_groups[g]->length[slot] > 0) {
                    SetBit(hits[kGroupColumns[g].part], slot);
                }
            }
        }
    } else {
        MatchFast(folded, hits);
    }
    Emit(hits, ids);
    return true;
}

std::size_t SearchIndex::MemoryBytes() {
    const std::lock_guard<std::mutex> guard(m_lock);
    std::size_t bytes = m_slotFaqId.capacity() * sizeof(int) + m_slotUsed.capacity() / 8 +
                        m_unrankableSlot.capacity() / 8 + m_freeSlots.capacity() * sizeof(std::uint32_t) +
                        m_slotOf.capacity() * sizeof(m_slotOf[0]) + m_rank.capacity() * sizeof(Rank) +
                        (m_order.capacity() + m_rankOf.capacity() + m_orderFaqId.capacity()) * sizeof(std::uint32_t);
    for (const auto& group : m_groups) {
        bytes += group->Bytes();
    }
    return bytes;
}
