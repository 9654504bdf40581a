// The saved-password cipher: the published IDEA vector, exact round trips and malformed input.
#include "text/PasswordCipher.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

TEST(Idea, PublishedTestVector) {
    const IdeaKey key = {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,
                         0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08};
    const IdeaBlock plain = {0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03};
    const IdeaBlock cipher = {0x11, 0xFB, 0xED, 0x2B, 0x01, 0x98, 0x6D, 0xE5};
    EXPECT_EQ(IdeaEncryptBlock(key, plain), cipher);
    EXPECT_EQ(IdeaDecryptBlock(key, cipher), plain);
}

TEST(Idea, DecryptionInvertsEncryptionForKeysWithZeroAndOneWords) {
    // Words 0 and 1 are the special cases of the multiplicative inverse in the decryption keys.
    const std::vector<IdeaKey> keys = {
        IdeaKey{},
        IdeaKey{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
        IdeaKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        IdeaKey{0x2B, 0xD6, 0x45, 0x9F, 0x82, 0xC5, 0xB3, 0x00, 0x95, 0x2C, 0x49, 0x10, 0x48, 0x81, 0xFF, 0x48},
    };
    const std::vector<IdeaBlock> blocks = {
        IdeaBlock{},
        IdeaBlock{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        IdeaBlock{0xEA, 0x02, 0x47, 0x14, 0xAD, 0x5C, 0x4D, 0x84},
    };
    for (const auto& key : keys) {
        for (const auto& block : blocks) {
            const IdeaBlock cipher = IdeaEncryptBlock(key, block);
            EXPECT_NE(cipher, block);
            EXPECT_EQ(IdeaDecryptBlock(key, cipher), block);
        }
    }
}

TEST(PasswordCipher, RoundTripsEveryLengthAroundTheBlockSize) {
    std::string input;
    for (std::size_t n = 0; n <= 25; ++n) {
        const std::string hex = EncryptPassword(input);
        // One to eight pad bytes, two lower-case hexadecimal characters per byte.
        EXPECT_EQ(hex.size(), 2 * (n - n % 8 + 8)) << n;
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
        EXPECT_EQ(DecryptPassword(hex), input) << n;
        input += static_cast<char>('a' + n);
    }
}

TEST(PasswordCipher, RoundTripsArbitraryBytes) {
    const std::vector<std::string> inputs = {
        std::string("\0\0\0", 3),
        std::string("pass\0word", 9),
        "\xD6\xD0\xCE\xC4\xC3\xDC\xC2\xEB",  // GBK text exactly one block long
        std::string(8, '\x07'),               // bytes that look like pad bytes
        std::string(1, '\xFF'),
    };
    for (const auto& input : inputs)
        EXPECT_EQ(DecryptPassword(EncryptPassword(input)), input) << ::testing::PrintToString(input);
}

TEST(PasswordCipher, BlocksAreIndependentAndHexIsCaseInsensitive) {
    const std::string hex = EncryptPassword("abcdefghABCDEFGH");
    ASSERT_EQ(hex.size(), 48u);
    // Equal plaintext blocks give equal ciphertext blocks: each block stands on its own.
    EXPECT_EQ(EncryptPassword("abcdefghabcdefgh").substr(0, 16), EncryptPassword("abcdefghabcdefgh").substr(16, 16));
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DecryptPassword(upper), "abcdefghABCDEFGH");
}

TEST(PasswordCipher, MalformedTextGivesEmptyOrTruncatedResult) {
    const std::string good = EncryptPassword("secret-password!");  // 16 bytes + a full pad block
    ASSERT_EQ(good.size(), 48u);
    struct Case {
        std::string hex;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"a", ""},
        {"zz", ""},
        {"not hexadecimal at all, not at all", ""},
        {good.substr(0, 14), ""},                     // less than one block
        {good + "a", "secret-password!"},             // odd trailing character dropped
        {good + "0011", "secret-password!"},          // trailing partial block dropped
        {good.substr(0, 40) + "zz" + good.substr(42), ""},
        {good.substr(0, 32), ""},                     // last byte '!' read as the pad: above 7
        {good.substr(16), "assword!"},                // first block lost: the rest still decrypts
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecryptPassword(c.hex), c.result) << c.hex;
}

}  // namespace
