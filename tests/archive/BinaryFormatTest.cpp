/*
 * Pins the binary archive format down to single bytes, working up from variable-length integers
 * through strings to a complete archive. The first three tests drive the binary streams directly:
 * values are written, compared as spaced hex text and read back, or hand-made bytes are fed to the
 * reader. The last one sends a sphere through ArchiveHarness and compares the entire output. The
 * tests learn of a failed read by asking the stream for its error after the call.
 */
#include "ArchiveTestSupport.h"
#include "support/Hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

TEST(BinaryFormat, VarUIntUsesTheShortestFormAndReadsBack)
{
    struct Case
    {
        uint32_t value;
        std::string bytes;
    };
    // The highest set bit of the first byte tells how many bytes follow: 0x80 none, 0x40 one, down
    // to 0x08 for four. The bits below it begin the value, high byte first, so 300 = 0x12C becomes
    // 0x40 | 0x01, then 0x2C. The rows on either side of 127, 16383, 2097151 and 268435455 test
    // the steps where one more byte is needed.
    const Case cases[] = {
        {0, "80"},
        {1, "81"},
        {127, "FF"},
        {128, "40 80"},
        {300, "41 2C"},
        {16383, "7F FF"},
        {16384, "20 40 00"},
        {2097151, "3F FF FF"},
        {2097152, "10 20 00 00"},
        {268435455, "1F FF FF FF"},
        {268435456, "08 10 00 00 00"},
        {4294967295u, "08 FF FF FF FF"},
    };
    QxArchiveValueTypeIds ids;
    for (const Case& c : cases) {
        std::ostringstream out;
        QxRefPtr<QxArchiveBinaryOutputStream> writer(new QxArchiveBinaryOutputStream(&out, ids));
        writer->writeVarUInt(c.value);
        EXPECT_EQ(hex(out.str()), c.bytes) << c.value;

        std::istringstream in(out.str());
        QxRefPtr<QxArchiveBinaryInputStream> reader(new QxArchiveBinaryInputStream(&in, ids));
        uint32_t value = 0;
        reader->readVarUInt(value);
        EXPECT_EQ(value, c.value);
        // A byte takes two digits and a space, except that the last has no space: the 5 characters
        // of "41 2C" give 5 / 3 + 1 = 2 bytes.
        EXPECT_EQ(reader->getPosition(), c.bytes.size() / 3 + 1);
        EXPECT_FALSE(reader->hasError());
    }
}

TEST(BinaryFormat, VarUIntReaderAcceptsWiderFormsAndReportsShortData)
{
    struct Case
    {
        std::string bytes;
        uint32_t value;
        QxArchiveError error;
    };
    // A first byte of 00 has no marker and is also followed by five bytes. The value keeps their
    // low 32 bits, so 12 34 56 78 9A gives 0x3456789A.
    const Case cases[] = {
        // A marker at bit 2 announces five following bytes, which the writer never produces.
        {"04 00 00 00 00 01", 1, QxArchiveError::eNone},
        {"00 12 34 56 78 9A", 0x3456789A, QxArchiveError::eNone},
        {"40", 0, QxArchiveError::eTruncated},
        {"08 FF FF", 0, QxArchiveError::eTruncated},
        {"", 0, QxArchiveError::eTruncated},
    };
    QxArchiveValueTypeIds ids;
    for (const Case& c : cases) {
        std::istringstream in(unhex(c.bytes));
        QxRefPtr<QxArchiveBinaryInputStream> reader(new QxArchiveBinaryInputStream(&in, ids));
        // Starts at 7 so that the 0 expected after short data proves that the reader overwrote it.
        uint32_t value = 7;
        reader->readVarUInt(value);
        EXPECT_EQ(value, c.value) << c.bytes;
        EXPECT_EQ(reader->getError(), c.error) << c.bytes;
    }
}

TEST(BinaryFormat, StringsAreLengthPrefixedAndLengthsAreCheckedBeforeAllocating)
{
    QxArchiveValueTypeIds ids;
    struct Case
    {
        std::string value;
        std::string prefix;
    };
    // 200 is above 127, so its length takes two bytes: 0x40, then 0xC8.
    const Case cases[] = {{"", "80"}, {"QSG4", "84"}, {std::string(200, 'x'), "40 C8"}};
    for (const Case& c : cases) {
        std::ostringstream out;
        QxRefPtr<QxArchiveBinaryOutputStream> writer(new QxArchiveBinaryOutputStream(&out, ids));
        writer->writeString(c.value);
        const std::string bytes = out.str();
        EXPECT_EQ(hex(bytes).substr(0, c.prefix.size()), c.prefix);
        EXPECT_EQ(bytes.size(), c.prefix.size() / 3 + 1 + c.value.size());

        std::istringstream in(bytes);
        QxRefPtr<QxArchiveBinaryInputStream> reader(new QxArchiveBinaryInputStream(&in, ids));
        std::string value = "stale";
        reader->readString(value);
        EXPECT_EQ(value, c.value);
        EXPECT_FALSE(reader->hasError());
    }

    // A length far beyond the data: no allocation, an empty string, "needs more bytes".
    std::istringstream in(unhex("08 7F FF FF FF 41 42"));
    // The length to be read is 0x7FFFFFFF, or 2147483647, with two bytes of data behind it.
    QxRefPtr<QxArchiveBinaryInputStream> reader(new QxArchiveBinaryInputStream(&in, ids));
    std::string value = "stale";
    reader->readString(value);
    EXPECT_EQ(value, "");
    EXPECT_EQ(reader->getError(), QxArchiveError::eTruncated);
}

// The sphere of centre (1, 2, 3) and radius 0.5, written without filters. "size" counts every byte after
// the size field (id, nbChunks and the children): 1 + 1 + 13 + 5 = 20.
TEST(BinaryFormat, WorkedExampleIsWrittenByteForByteAndReadBack)
{
    // The pieces join into one string, so each but the last must keep its trailing space to match
    // the output of hex. The size byte 94 is 0x80 | 20, and floats are stored low byte first: 1.0
    // is 00 00 80 3F.
    const std::string expected = "81 84 51 53 47 34 "
                                 "83 01 00 00 00 "
                                 "81 84 6E 75 6C 6C "
                                 "81 80 "
                                 "8C "
                                 "90 51 78 42 6F 75 6E 64 69 6E 67 53 70 68 65 72 65 "
                                 "81 "
                                 "94 "
                                 "81 "
                                 "82 "
                                 "86 00 00 80 3F 00 00 00 40 00 00 40 40 "
                                 "84 00 00 00 3F";
    ArchiveHarness harness;
    QxRefPtr<QxBoundingSphere> sphere(new QxBoundingSphere(QxVec3f(1, 2, 3), 0.5f));
    const std::string bytes = harness.writeBinary(sphere.get());
    EXPECT_EQ(hex(bytes), expected);
    EXPECT_EQ(bytes.size(), 59u);

    QxArchiveError error;
    QxRefPtr<QxObject> object = harness.readBinary(bytes, &error);
    ASSERT_TRUE(object);
    EXPECT_EQ(error, QxArchiveError::eNone);
    // Ends the test on a wrong class, as the cast below is unchecked.
    ASSERT_TRUE(isKindOf(object.get(), "QxBoundingSphere"));
    auto* read = static_cast<QxBoundingSphere*>(object.get());
    EXPECT_EQ(read->getCenter(), QxVec3f(1, 2, 3));
    EXPECT_EQ(read->getRadius(), 0.5f);
}
