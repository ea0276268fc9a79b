/*
 * Checks the digest, Base64 and UUID helpers against published vectors, round trips and format
 * rules. The functions are called directly and the tests share no state; bytesOf turns the
 * readable plain texts into the byte arrays that Base64 works on.
 */
#include "platform/text/Digest.h"
#include "platform/text/Base64.h"
#include "platform/text/Uuid.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using platform::Base64;
using platform::Bytes;
using platform::Digest;

namespace {
Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}
} // namespace

// FIPS 180 test vectors.
TEST(Digest, Sha256AndSha1MatchTheStandardVectors)
{
    struct Case
    {
        std::string input;
        std::string sha256;
        std::string sha1;
    };
    // The last input is 56 bytes long. Padding adds at least 9 bytes, and 56 + 9 = 65 exceeds the
    // 64-byte block, so this row makes both digests process a second block.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Digest::hex(Digest::sha256(c.input)), c.sha256) << c.input;
        EXPECT_EQ(Digest::hex(Digest::sha1(c.input)), c.sha1) << c.input;
    }
}

// RFC 4648 vectors, and what must be refused.
TEST(Base64, EncodesAndDecodesTheStandardVectorsAndRefusesMalformedText)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(bytesOf(plain)), encoded);
        const std::optional<Bytes> decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, bytesOf(plain)) << encoded;
    }
    // Covers a zero byte and bytes above 0x7f, which the text vectors lack. A failed decode gives
    // an empty optional, which never equals the bytes, so it fails here too.
    const Bytes binary = {0x00, 0xff, 0xfb, 0xef, 0x3e, 0x80};
    EXPECT_EQ(Base64::decode(Base64::encode(binary)), binary);
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zg==Zg==", "Zm=v", "Zm9*", "====", "Zm9vY"})
        EXPECT_FALSE(Base64::decode(bad)) << bad;
}

TEST(Uuid, VersionFourTextsAreWellFormedAndDistinct)
{
    // "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX": upper-case hexadecimal, version 4, Y one of 8, 9, A, B.
    auto wellFormed = [](const std::string& uuid) {
        if (uuid.size() != 36)
            return false;
        for (size_t i = 0; i < uuid.size(); ++i) {
            const char c = uuid[i];
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // One comparison rejects both a dash in the wrong place and a missing one. The length
            // check above keeps the fixed positions 14 and 19 within the string.
            if (dash != (c == '-'))
                return false;
            if (!dash && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                return false;
        }
        return uuid[14] == '4' && std::string("89AB").find(uuid[19]) != std::string::npos;
    };
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string uuid = platform::makeUuid();
        ASSERT_TRUE(wellFormed(uuid)) << uuid;
        seen.insert(uuid);
    }
    // A set drops duplicates, so a single repeated text would make it smaller than 1000.
    EXPECT_EQ(seen.size(), 1000u);
}
