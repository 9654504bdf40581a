// MD5 (RFC 1321) written out: an incremental digest used for strings and for files read in blocks.
#include "text/Md5.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Any block size gives the same digest, because Update carries a partial block over to the next
// call; this only sets how much FileMd5Hex reads per fread.
constexpr std::size_t kFileBlock = 65536;

// Per-step shift amounts and the constants floor(abs(sin(i + 1)) * 2^32).
constexpr std::uint8_t kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The shift amounts in kShift are all between 4 and 23, so 32 - n never reaches 32, where the
// right shift would be undefined.
std::uint32_t RotateLeft(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Each Update adds to the running state. HexDigest pads that same state, so it is called once,
// after the last Update.
class Md5 {
public:
    // Bytes collect in m_block, and each time it is full it is transformed. For example, 100 bytes
    // into an empty digest give one Transform and leave m_filled at 36.
    void Update(const std::uint8_t* data, std::size_t size) {
        m_length += size;
        while (size > 0) {
            const std::size_t take = std::min(size, m_block.size() - m_filled);
            std::memcpy(m_block.data() + m_filled, data, take);
            m_filled += take;
            data += take;
            size -= take;
            if (m_filled == m_block.size()) {
                Transform(m_block.data());
                m_filled = 0;
            }
        }
    }

    std::string HexDigest() {
        // The bit length is taken before padding, because the Update calls below also add the
        // padding and length bytes to m_length.
        const std::uint64_t bits = m_length * 8;
        static const std::uint8_t kPad[64] = {0x80};
        // Pad with 0x80 and zeros up to 56 bytes modulo 64, then the bit length little-endian.
        const std::size_t padding = m_filled < 56 ? 56 - m_filled : 120 - m_filled;
        Update(kPad, padding);
        std::uint8_t lengthBytes[8];
        for (int i = 0; i < 8; ++i)
            lengthBytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        // After these 8 bytes, the total is a multiple of 64, so the final Transform has run and
        // m_filled is 0.
        Update(lengthBytes, sizeof lengthBytes);

        std::string hex;
        hex.reserve(32);
        static const char kDigits[] = "0123456789abcdef";
        // Each state word is written low byte first, matching the little-endian order of the
        // message words.
        for (std::uint32_t word : m_state) {
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t b = static_cast<std::uint8_t>(word >> (8 * i));
                hex += kDigits[b >> 4];
                hex += kDigits[b & 0x0F];
            }
        }
        return hex;
    }

private:
    // Each of the four groups of 16 steps has its own mixing function f and its own order g for
    // the message words. After every step the four registers rotate.
    void Transform(const std::uint8_t* block) {
        std::uint32_t x[16];
        for (int i = 0; i < 16; ++i) {
            x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
                   std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
        }
        std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const std::uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        // The block's result is added to the state, not stored in its place.
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
    }

    std::array<std::uint32_t, 4> m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_filled = 0;
    std::uint64_t m_length = 0;
};

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    Md5 md5;
    md5.Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return md5.HexDigest();
}

std::string FileMd5Hex(const std::string& path) {
    // Only read access is asked for: a digest must not fail on a read-only file.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string();
    Md5 md5;
    std::vector<std::uint8_t> block(kFileBlock);
    std::size_t got;
    // The loop ends at end of file or on a read error. ferror tells the two apart.
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0)
        md5.Update(block.data(), got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A read error discards the partial digest. An empty file gives the digest of empty input, not
    // an empty string.
    return failed ? std::string() : md5.HexDigest();
}
