// MD5 digests of strings (the RFC 1321 suite, padding boundaries) and of files read in blocks.
#include "text/Md5.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes 0, 1, 2, ... modulo 251, so that no block repeats the one before.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// Digests are compared as 32 lower-case hexadecimal characters.
TEST(Md5, PublishedSuite) {
    struct Case {
        std::string input, digest;
    };
    const std::vector<Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Hex(c.input), c.digest) << c.input;
}

// 63, 64 and 65 bytes sit on the edge of a 64-byte block. 119 and 120 are the 55/56 split one
// block later, since 119 + 1 + 8 = 128.
TEST(Md5, LengthsAroundThePaddingBoundaries) {
    // 55 and 56 bytes straddle the point where the length no longer fits the last block.
    struct Case {
        std::size_t size;
        std::string digest;
    };
    const std::vector<Case> cases = {
        {55, "6912ee65fff2d9f9ce2508cddf8bcda0"},  {56, "51fdd1acda72405dfdfa03fcb85896d7"},
        {63, "48a6295221902e8e0938f773a7185e72"},  {64, "b2d3f56bc197fd985d5965079b5e7148"},
        {65, "8bd7053801c768420faf816fadba971c"},  {119, "1c772251899a7ff007400b888d6b2042"},
        {120, "b7ba1efc6022e9ed272f00b8831e26e6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Hex(Pattern(c.size)), c.digest) << c.size;
}

TEST(Md5, EmbeddedNulBytesCount) {
    // The three-byte string is built with an explicit length; from a plain literal the constructor
    // would stop at the NUL and both digests would be of "a".
    EXPECT_NE(Md5Hex(std::string("a\0b", 3)), Md5Hex("a"));
}

// The sizes cover an empty file, an exact multiple of 65536, and three such multiples plus a
// 17-byte tail. In each case the file digest must equal the digest of the same bytes in memory.
TEST(FileMd5, MatchesTheDigestOfTheContentAcrossReadBlocks) {
    qvtest::TempDir dir;
    for (std::size_t size : {std::size_t(0), std::size_t(65536), std::size_t(65536 * 3 + 17)}) {
        const std::string content = Pattern(size);
        // The same name is written again on each pass, so each digest is taken of that pass's
        // content only.
        dir.Write("image.png", content);
        EXPECT_EQ(FileMd5Hex(dir.File("image.png")), Md5Hex(content)) << size;
    }
}

// A missing file, a directory and an empty path each give empty text rather than a digest or an
// exception.
TEST(FileMd5, UnreadablePathGivesEmptyText) {
    qvtest::TempDir dir;
    EXPECT_EQ(FileMd5Hex(dir.File("missing.png")), "");
    EXPECT_EQ(FileMd5Hex(dir.Path()), "");
    EXPECT_EQ(FileMd5Hex(""), "");
}

}  // namespace
