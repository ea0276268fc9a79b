/*
 * Checks RC4 key streams against known byte vectors, then the .qxe header decoder against files
 * the tests build for themselves. crypted() runs one fresh context over a buffer, while qxeFile()
 * plays the writer by enciphering a header that decodeWithFixedKey() must undo. The decoder takes
 * no settings argument, so the settings made current through QxCipherSettings are state shared
 * between tests. The acceptance test replaces them and puts the defaults back before its last
 * check, and the refusal test builds its files with the defaults.
 */
#include "ciphers/QxCipherSettings.h"
#include "ciphers/QxQxeStreamBuf.h"
#include "ciphers/QxRC4Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Takes the data by value, so the caller's bytes stay as they were. RC4 XORs the key stream onto
// the data, so the same call enciphers and deciphers. The context is new each time, which starts
// the stream at its first byte.
Bytes crypted(const Bytes& key, int tweak, Bytes data)
{
    QxRC4Context context;
    EXPECT_TRUE(context.setKey(key.data(), static_cast<unsigned>(key.size()), tweak));
    context.crypt(data.data(), static_cast<unsigned>(data.size()));
    return data;
}

void putLittleEndian(unsigned char* at, uint64_t value, unsigned count)
{
    // Lowest byte first: value 2 with count 4 gives 02 00 00 00. The count must not exceed 8, or
    // the shift would reach the width of the value.
    for (unsigned n = 0; n < count; ++n)
        at[n] = static_cast<unsigned char>(value >> (8 * n));
}

// A .qxe file as a writer with `settings` would produce it: signature, enciphered header, body.
Bytes qxeFile(const QxCipherSettings& settings, uint32_t version, uint16_t flags, uint64_t value,
              const Bytes& body)
{
    Bytes file = {0xF1, 0x23, 0x45, 0x6F, 0xF1, 0x23, 0x45, 0x6F};
    // The filler is nonzero, so bytes outside the three fields are not mistaken for zeros. Offsets
    // below count from the header, so the version at 4 lies at byte 12 of the file.
    Bytes header(60, 0xA5);
    putLittleEndian(&header[4], version, 4);
    putLittleEndian(&header[8], flags, 2);
    putLittleEndian(&header[44], value, 8);
    QxRC4Context context;
    context.setKey(settings.mKey.data(), QxCipherSettings::mscKeyLength, settings.mQxeTweak);
    context.crypt(header.data(), 60);
    file.insert(file.end(), header.begin(), header.end());
    Bytes tail = body;
    // The body continues the key stream where the 60 header bytes left it. A second context here
    // would start the stream again and give other bytes.
    if (flags & 0x2)
        context.crypt(tail.data(), static_cast<unsigned>(tail.size()));
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
}

} // namespace

TEST(StreamCipher, UntweakedKeyStreamIsPlainRc4)
{
    struct Case
    {
        std::string key;
        std::string plaintext;
        Bytes expected;
    };
    const Case cases[] = {
        {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
        {"Wiki", "pedia", {0x10, 0x21, 0xBF, 0x04, 0x20}},
        {"Secret",
         "Attack at dawn",
         {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crypted(bytesOf(c.key), 0, bytesOf(c.plaintext)), c.expected) << c.key;
        EXPECT_EQ(crypted(bytesOf(c.key), 0, c.expected), bytesOf(c.plaintext)) << "deciphering " << c.key;
    }
}

TEST(StreamCipher, TweakCountsModulo256)
{
    const Bytes key = bytesOf("Key");
    // Enciphering zeros yields the bare key stream, so these comparisons are between the streams
    // themselves.
    const Bytes zeros(32, 0);
    EXPECT_EQ(crypted(key, 256, zeros), crypted(key, 0, zeros));
    EXPECT_EQ(crypted(key, -1, zeros), crypted(key, 255, zeros));
    EXPECT_NE(crypted(key, 1, zeros), crypted(key, 0, zeros));
}

TEST(StreamCipher, ChunkedMessageEqualsOneCall)
{
    // 5000 is 714 * 7 + 2, so the chunks of 7 end with a short one of 2 bytes, while 1 and 1000
    // divide the message evenly.
    Bytes message(5000);
    for (size_t n = 0; n < message.size(); ++n)
        message[n] = static_cast<unsigned char>(n * 31 + 7);

    QxRC4Context whole;
    whole.initWithFixedKey();
    Bytes oneCall = message;
    whole.crypt(oneCall.data(), static_cast<unsigned>(oneCall.size()));

    for (unsigned chunk : {1u, 7u, 1000u}) {
        QxRC4Context context;
        context.initWithFixedKey();
        Bytes chunked(message.size());
        for (size_t at = 0; at < message.size(); at += chunk) {
            const unsigned length = static_cast<unsigned>(std::min<size_t>(chunk, message.size() - at));
            context.cryptCopy(&message[at], length, &chunked[at]);
        }
        EXPECT_EQ(chunked, oneCall) << "chunks of " << chunk;
    }
    // Without this, a cipher that merely copied its input would pass the comparisons above.
    EXPECT_NE(oneCall, message);

    // The comparison covers every byte of the object, so key state left behind by clear() would
    // show.
    whole.clear();
    const QxRC4Context zero{};
    EXPECT_EQ(std::memcmp(&whole, &zero, sizeof(zero)), 0);
}

TEST(StreamCipher, QxeHeaderRefusals)
{
    const QxCipherSettings settings = QxCipherSettings::getDefaults();
    const Bytes body = bytesOf("body");
    struct Case
    {
        const char* what;
        Bytes file;
        bool untouched; // refused before anything was deciphered
    };
    Bytes wrongSignature = qxeFile(settings, 2, 0, 1, body);
    wrongSignature[7] ^= 1;
    // 8 signature bytes and 60 header bytes make 68 with an empty body; dropping one leaves 67.
    Bytes shortOfHeader = qxeFile(settings, 2, 0, 1, {});
    shortOfHeader.pop_back();
    // Length and signature can be judged on the raw bytes. Version and flags are enciphered, so
    // those refusals come after deciphering and the buffer may have changed.
    const Case cases[] = {
        {"67 bytes", shortOfHeader, true},
        {"wrong signature", wrongSignature, true},
        {"version 3", qxeFile(settings, 3, 0, 1, body), false},
        {"compressed", qxeFile(settings, 2, 0x1, 1, body), false},
        {"compressed, enciphered body", qxeFile(settings, 2, 0x3, 1, body), false},
    };
    for (const Case& c : cases) {
        Bytes file = c.file;
        unsigned char* data = file.data();
        unsigned size = static_cast<unsigned>(file.size());
        unsigned long long value = 0;
        QxRC4Context context;
        EXPECT_FALSE(context.decodeWithFixedKey(&data, &size, &value)) << c.what;
        if (c.untouched) {
            EXPECT_EQ(file, c.file) << c.what;
            EXPECT_EQ(data, file.data()) << c.what;
        }
    }
}

TEST(StreamCipher, QxeHeaderAcceptedWithTheCurrentSettings)
{
    QxCipherSettings other = QxCipherSettings::getDefaults();
    // One key bit and the tweak both differ from the defaults.
    other.mKey[5] ^= 0x40;
    other.mQxeTweak += 3;
    const Bytes body = bytesOf("the image bytes");

    struct Case
    {
        const char* what;
        QxCipherSettings current;
        uint16_t flags;
    };
    const Case cases[] = {
        {"default settings, enciphered body", QxCipherSettings::getDefaults(), 0x2},
        {"default settings, body in clear", QxCipherSettings::getDefaults(), 0x0},
        {"replaced settings", other, 0x2},
    };
    for (const Case& c : cases) {
        QxCipherSettings::setCurrent(c.current);
        Bytes file = qxeFile(c.current, 2, c.flags, 0x0123456789ABCDEFull, body);
        unsigned char* data = file.data();
        unsigned size = static_cast<unsigned>(file.size());
        unsigned long long value = 0;
        QxRC4Context context;
        ASSERT_TRUE(context.decodeWithFixedKey(&data, &size, &value)) << c.what;
        EXPECT_EQ(value, 0x0123456789ABCDEFull) << c.what;
        // Success moves the pointer past the header within the same buffer and reduces the size to
        // that of the body, so nothing new has to be freed.
        EXPECT_EQ(data, file.data() + QxQxeStreamBuf::mscHeaderSize) << c.what;
        EXPECT_EQ(Bytes(data, data + size), body) << c.what;
    }

    // A file written with other settings does not read with the defaults.
    QxCipherSettings::setCurrent(QxCipherSettings::getDefaults());
    // The body is in clear here, so the refusal can only come from the header, which the default
    // key turns into wrong field values.
    Bytes file = qxeFile(other, 2, 0, 7, body);
    unsigned char* data = file.data();
    unsigned size = static_cast<unsigned>(file.size());
    unsigned long long value = 0;
    QxRC4Context context;
    EXPECT_FALSE(context.decodeWithFixedKey(&data, &size, &value));
}
