// The saved-password cipher: IDEA (64-bit blocks, 128-bit key, 52 subkeys), each block on its own.
#include "text/PasswordCipher.h"

#include <cstdio>

namespace {

constexpr int kRounds = 8;
constexpr int kSubkeys = 6 * kRounds + 4;
constexpr std::size_t kBlock = 8;

using Subkeys = std::array<std::uint16_t, kSubkeys>;

// Multiplication modulo 2^16 + 1, where the word 0 stands for 2^16.
std::uint16_t Mul(std::uint16_t a, std::uint16_t b) {
    if (a == 0)
        return static_cast<std::uint16_t>(1 - b);
    if (b == 0)
        return static_cast<std::uint16_t>(1 - a);
    const std::uint32_t product = std::uint32_t(a) * b;
    const std::uint16_t low = static_cast<std::uint16_t>(product);
    const std::uint16_t high = static_cast<std::uint16_t>(product >> 16);
    return static_cast<std::uint16_t>(low - high + (low < high ? 1 : 0));
}

// Multiplicative inverse modulo 2^16 + 1 (a prime), as x^(p - 2); 0 and 1 are their own inverses.
std::uint16_t MulInverse(std::uint16_t x) {
    if (x <= 1)
        return x;
    const std::uint64_t modulus = 65537;
    std::uint64_t result = 1, base = x;
    for (std::uint32_t e = 65535; e > 0; e >>= 1) {
        if (e & 1)
            result = result * base % modulus;
        base = base * base % modulus;
    }
    return static_cast<std::uint16_t>(result);
}

std::uint16_t Negate(std::uint16_t x) { return static_cast<std::uint16_t>(0 - x); }

Subkeys EncryptionKeys(const IdeaKey& key) {
    Subkeys keys{};
    // The 128-bit key is read eight words at a time, rotating it left by 25 bits between reads.
    std::array<std::uint8_t, 16> k = key;
    for (int i = 0; i < kSubkeys; ++i) {
        const int word = i % 8;
        keys[i] = static_cast<std::uint16_t>(k[2 * word] << 8 | k[2 * word + 1]);
        if (word == 7) {
            std::array<std::uint8_t, 16> rotated{};
            for (int b = 0; b < 16; ++b) {
                // Bit rotation by 25 = 3 bytes and 1 bit.
                const std::uint8_t hi = k[(b + 3) % 16];
                const std::uint8_t lo = k[(b + 4) % 16];
                rotated[b] = static_cast<std::uint8_t>(hi << 1 | lo >> 7);
            }
            k = rotated;
        }
    }
    return keys;
}

// The decryption subkeys run the encryption rounds backwards with the inverses of each key.
Subkeys DecryptionKeys(const Subkeys& enc) {
    Subkeys dec{};
    for (int round = 0; round <= kRounds; ++round) {
        const int from = 6 * (kRounds - round);  // output transform first, then rounds 8..1
        const int to = 6 * round;
        // The middle additive keys trade places except in the first and last positions, because
        // every round but the last swaps the two middle words.
        const bool outer = round == 0 || round == kRounds;
        dec[to] = MulInverse(enc[from]);
        dec[to + 1] = Negate(enc[from + (outer ? 1 : 2)]);
        dec[to + 2] = Negate(enc[from + (outer ? 2 : 1)]);
        dec[to + 3] = MulInverse(enc[from + 3]);
        if (round < kRounds) {
            dec[to + 4] = enc[from - 2];
            dec[to + 5] = enc[from - 1];
        }
    }
    return dec;
}

void Crypt(const Subkeys& keys, std::uint8_t* block) {
    auto word = [&](int i) { return static_cast<std::uint16_t>(block[2 * i] << 8 | block[2 * i + 1]); };
    std::uint16_t x1 = word(0), x2 = word(1), x3 = word(2), x4 = word(3);
    const std::uint16_t* k = keys.data();
    for (int round = 0; round < kRounds; ++round, k += 6) {
        x1 = Mul(x1, k[0]);
        x2 = static_cast<std::uint16_t>(x2 + k[1]);
        x3 = static_cast<std::uint16_t>(x3 + k[2]);
        x4 = Mul(x4, k[3]);
        const std::uint16_t t0 = Mul(static_cast<std::uint16_t>(x1 ^ x3), k[4]);
        const std::uint16_t t1 = Mul(static_cast<std::uint16_t>((x2 ^ x4) + t0), k[5]);
        const std::uint16_t t2 = static_cast<std::uint16_t>(t0 + t1);
        x1 ^= t1;
        x4 ^= t2;
        const std::uint16_t middle = static_cast<std::uint16_t>(x2 ^ t2);
        x2 = static_cast<std::uint16_t>(x3 ^ t1);
        x3 = middle;
    }
    // The output transform undoes the last round's swap of the middle words.
    const std::uint16_t out[4] = {Mul(x1, k[0]), static_cast<std::uint16_t>(x3 + k[1]),
                                  static_cast<std::uint16_t>(x2 + k[2]), Mul(x4, k[3])};
    for (int i = 0; i < 4; ++i) {
        block[2 * i] = static_cast<std::uint8_t>(out[i] >> 8);
        block[2 * i + 1] = static_cast<std::uint8_t>(out[i]);
    }
}

// The program's key, built at run time from four 32-bit constants. Changing them makes every saved
// password unreadable, so they stay fixed across versions.
IdeaKey ProgramKey() {
    const std::uint32_t parts[4] = {0x5A18CCE6u, 0x3065B90Eu, 0xAFF22469u, 0x6CFA4F71u};
    IdeaKey key{};
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b)
            key[4 * i + b] = static_cast<std::uint8_t>(parts[i] >> (24 - 8 * b));
    }
    return key;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

IdeaBlock IdeaEncryptBlock(const IdeaKey& key, const IdeaBlock& block) {
    IdeaBlock out = block;
    Crypt(EncryptionKeys(key), out.data());
    return out;
}

IdeaBlock IdeaDecryptBlock(const IdeaKey& key, const IdeaBlock& block) {
    IdeaBlock out = block;
    Crypt(DecryptionKeys(EncryptionKeys(key)), out.data());
    return out;
}

std::string EncryptPassword(std::string_view bytes) {
    // The pad always adds one to eight bytes; the last byte tells how many input bytes the final
    // block holds, so the decrypted length can be recovered exactly.
    const std::size_t remainder = bytes.size() % kBlock;
    std::string buffer(bytes.size() - remainder + kBlock, '\0');
    buffer.replace(0, bytes.size(), bytes);
    buffer.back() = static_cast<char>(remainder);

    const Subkeys keys = EncryptionKeys(ProgramKey());
    for (std::size_t at = 0; at < buffer.size(); at += kBlock)
        Crypt(keys, reinterpret_cast<std::uint8_t*>(&buffer[at]));

    std::string hex;
    hex.reserve(buffer.size() * 2);
    for (unsigned char c : buffer) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    return hex;
}

std::string DecryptPassword(std::string_view hex) {
    // Bytes are read two hexadecimal digits at a time; an odd trailing digit is dropped and so is
    // everything from the first pair that is not two hexadecimal digits.
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes += static_cast<char>(high << 4 | low);
    }
    // Only whole blocks were ever written; a trailing partial block cannot be decrypted.
    bytes.resize(bytes.size() - bytes.size() % kBlock);
    if (bytes.empty())
        return std::string();

    const Subkeys keys = DecryptionKeys(EncryptionKeys(ProgramKey()));
    for (std::size_t at = 0; at < bytes.size(); at += kBlock)
        Crypt(keys, reinterpret_cast<std::uint8_t*>(&bytes[at]));

    // A pad byte above 7 was never written by EncryptPassword: the text is corrupt, and trusting
    // the byte would reach past the end of the buffer.
    const unsigned remainder = static_cast<unsigned char>(bytes.back());
    if (remainder >= kBlock)
        return std::string();
    bytes.resize(bytes.size() - kBlock + remainder);
    return bytes;
}
