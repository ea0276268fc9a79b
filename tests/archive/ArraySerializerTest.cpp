/*
 * Checks that byte arrays and formatted arrays survive a trip through binary and XML archives, and
 * what happens when counts and data do not match. The archives come either from ArchiveHarness
 * writing a real array or from XML put together by hand; readArray brings both back through the
 * harness and checks the class before casting. Two signs of failure are kept apart: rejected
 * counts give a null result with eNone, whereas bad or short data also sets the reader's error.
 */
#include "ArchiveTestSupport.h"
#include "foundation/QxStringToolbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> sequence(size_t size)
{
    // 37 is odd, so byte values do not repeat within the first 256 positions (5, 42, 79, ...), and
    // a shifted or swapped byte shows up in the comparison.
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 5);
    return bytes;
}

// The array read back from `archive`, or null.
template <class Array>
QxRefPtr<Array> readArray(ArchiveHarness& harness, const std::string& archive, bool xml,
                          QxArchiveError* error = nullptr)
{
    QxRefPtr<QxObject> object = xml ? harness.readXml(archive, error) : harness.readBinary(archive, error);
    // isKindOf is false for null, so a failed read and an object of another class both end here,
    // before the unchecked cast.
    if (!isKindOf(object.get(), Array::classType()->mName))
        return nullptr;
    return QxRefPtr<Array>(static_cast<Array*>(object.get()));
}

std::string byteArrayXml(int nbElements, int elementSize, const std::string& data)
{
    // nbChunks is 2 for the two Int children; the Data text is not counted.
    return "<root><QxByteArray version=\"1\" name=\"root\" id=\"1\" nbChunks=\"2\">"
           "<Int name=\"nbElements\" value=\"" +
           std::to_string(nbElements) + "\"/><Int name=\"elementSize\" value=\"" + std::to_string(elementSize) +
           "\"/><Data>" + data + "</Data></QxByteArray></root>";
}

} // namespace

TEST(ArraySerializers, ByteArraysRoundTripInBothForms)
{
    ArchiveHarness harness;
    struct Case
    {
        int32_t nbElements;
        int32_t elementSize;
    };
    // The two empty arrays differ in element size, which must survive even without data. 17 bytes
    // need three XML lines: 8 + 8 + 1.
    const Case cases[] = {{0, 0}, {0, 4}, {3, 1}, {5, 2}, {17, 1}, {4, 4}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = sequence(size_t(c.nbElements) * c.elementSize);
        QxRefPtr<QxByteArray> array(new QxByteArray(c.nbElements, c.elementSize, bytes.data(), false));
        for (bool xml : {false, true}) {
            const std::string archive = xml ? harness.writeXml(array.get()) : harness.writeBinary(array.get());
            QxRefPtr<QxByteArray> read = readArray<QxByteArray>(harness, archive, xml);
            ASSERT_TRUE(read) << c.nbElements << (xml ? " xml" : " binary");
            EXPECT_EQ(read->getNbElements(), c.nbElements);
            EXPECT_EQ(read->getElementSize(), c.elementSize);
            if (bytes.empty()) {
                EXPECT_EQ(read->getData(), nullptr);
            } else {
                // No caller's buffer stands behind an array that was read, so it must own its
                // memory.
                EXPECT_TRUE(read->ownsData());
                EXPECT_EQ(std::memcmp(read->getData(), bytes.data(), bytes.size()), 0);
            }
        }
    }

    // Upper-case pairs, eight to a line, a line break before the first and after the last.
    std::vector<unsigned char> ten = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xAB, 0xFF};
    QxRefPtr<QxByteArray> array(new QxByteArray(10, 1, ten.data(), false));
    EXPECT_NE(harness.writeXml(array.get()).find("<Data>\n00 01 02 03 04 05 06 07\nAB FF\n"), std::string::npos);
}

TEST(ArraySerializers, HexTextIsDecodedStrictlyInsideTheBuffer)
{
    ArchiveHarness harness;
    struct Case
    {
        const char* what;
        int nbElements;
        int elementSize;
        std::string data;
        std::vector<unsigned char> bytes;
        QxArchiveError error;
    };
    // In the last case 1000000 x 1000 is 1,000,000,000, which still fits an int32_t, so it is
    // turned down for the missing text and not for its counts.
    const Case cases[] = {
        {"either case, any blanks", 2, 1, "0A\n ff ", {10, 255}, QxArchiveError::eNone},
        {"single digits", 1, 2, "a 5", {10, 5}, QxArchiveError::eNone},
        {"extra tokens are left alone", 1, 1, "01 02 03", {1}, QxArchiveError::eNone},
        {"a token longer than a byte", 2, 1, "0AFF 01", {}, QxArchiveError::eMalformed},
        {"not hexadecimal", 2, 1, "0G 01", {}, QxArchiveError::eMalformed},
        {"fewer bytes than counted", 4, 1, "01 02 03", {}, QxArchiveError::eMalformed},
        {"more bytes than the document holds", 1000000, 1000, "01", {}, QxArchiveError::eMalformed},
    };
    for (const Case& c : cases) {
        // Needs no initial value, since readXml stores the reader's verdict on every path when
        // given a pointer.
        QxArchiveError error;
        QxRefPtr<QxByteArray> read =
            readArray<QxByteArray>(harness, byteArrayXml(c.nbElements, c.elementSize, c.data), true, &error);
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(read.valid(), c.error == QxArchiveError::eNone) << c.what;
        if (read) {
            ASSERT_EQ(read->getSize(), int64_t(c.bytes.size()));
            EXPECT_EQ(std::vector<unsigned char>(read->getData(), read->getData() + read->getSize()), c.bytes);
        }
    }

    // Counts that cannot describe a buffer are rejected like a property of the wrong type.
    for (auto [nbElements, elementSize] : {std::pair{-1, 4}, {4, -1}, {65536, 65536}}) {
        // 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and look like an empty buffer.
        QxArchiveError error;
        EXPECT_FALSE(readArray<QxByteArray>(harness, byteArrayXml(nbElements, elementSize, "01"), true, &error));
        // The document itself is well formed, so the null result is the one sign of the rejection.
        EXPECT_EQ(error, QxArchiveError::eNone);
    }
}

TEST(ArraySerializers, FormattedArraysCarryTheirBytesInTheNodeBody)
{
    ArchiveHarness harness;
    // Values such as 4.5 and 9.25 are exact in binary, so their short decimal text reads back to
    // the same bits and memcmp can compare them.
    const float positions[9] = {1, 2, 3, 4.5f, -5, 6, 7, 8, 9.25f};
    QxRefPtr<QxFormatedArray> array(
        new QxFormatedArray("P3f", 3, 12, reinterpret_cast<unsigned char*>(const_cast<float*>(positions)), false));

    // Binary: "size" covers id, nbChunks, the three children (5 + 5 + 5) and the 36 bytes of data.
    const std::string binary = harness.writeBinary(array.get());
    // 19 bytes of header, one byte, the length byte of the class name and its 15 characters, two
    // single bytes of which the second is the size, then the 53 bytes it covers: 1 + 1 + 15 + 36.
    ASSERT_EQ(binary.size(), 19u + 1 + 1 + 15 + 1 + 1 + 53);
    // The size field sits at offset 37. 53 is below 128, so it takes a single byte with the top
    // bit as its marker: 0xB5.
    EXPECT_EQ(static_cast<unsigned char>(binary[19 + 1 + 1 + 15 + 1]), 0x80 | 53);
    EXPECT_EQ(std::memcmp(binary.data() + binary.size() - 36, positions, 36), 0);

    // XML: one line per element.
    const std::string xml = harness.writeXml(array.get());
    EXPECT_NE(xml.find("<Data>\n1 2 3\n4.5 -5 6\n7 8 9.25\n"), std::string::npos) << xml;

    for (bool useXml : {false, true}) {
        QxRefPtr<QxFormatedArray> read = readArray<QxFormatedArray>(harness, useXml ? xml : binary, useXml);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->getFormat(), "P3f");
        EXPECT_EQ(read->getNbElements(), 3);
        EXPECT_EQ(read->getElementSize(), 12);
        EXPECT_EQ(std::memcmp(read->getData(), positions, 36), 0);
    }

    // Mixed component types: floats, bytes and 16-bit values go through the XML text unchanged.
    struct Vertex
    {
        // 12 + 4 + 4 = 20 bytes leave no padding, which matters because memcmp below compares the
        // whole struct, and padding would not be carried by the text.
        float position[3];
        unsigned char color[4];
        short texCoord[2];
    };
    Vertex vertices[2] = {{{1, 2, 3}, {0, 128, 255, 7}, {-32768, 32767}}, {{-1, 0.25f, 8}, {1, 2, 3, 4}, {0, -1}}};
    QxRefPtr<QxFormatedArray> mixed(
        new QxFormatedArray("P3fC4bT02s", 2, sizeof(Vertex), reinterpret_cast<unsigned char*>(vertices), false));
    QxRefPtr<QxFormatedArray> read = readArray<QxFormatedArray>(harness, harness.writeXml(mixed.get()), true);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::memcmp(read->getData(), vertices, sizeof vertices), 0);
}

TEST(ArraySerializers, FormattedArrayDecodeStaysInsideItsBuffer)
{
    ArchiveHarness harness;
    // A 24-byte stride over elements of 12 bytes: the second element lies past the buffer's end, and its
    // tokens must not be written anywhere.
    const std::string text = "<root><QxFormatedArray version=\"1\" name=\"root\" id=\"1\" nbChunks=\"3\">"
                             "<String name=\"format\" value=\"P3fN3f\"/><Int name=\"nbElements\" value=\"2\"/>"
                             "<Int name=\"elementSize\" value=\"12\"/><Data>\n1 2 3 4 5 6\n7 8 9 10 11 12\n</Data>"
                             "</QxFormatedArray></root>";
    QxRefPtr<QxFormatedArray> read = readArray<QxFormatedArray>(harness, text, true);
    ASSERT_TRUE(read);
    // The buffer holds 2 x 12 = 24 bytes, which the six floats of the first line fill; the second
    // line would begin at offset 24.
    const float expected[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(read->getData(), expected, sizeof expected), 0);

    // Binary counts beyond the data read as "needs more bytes", without allocating for them.
    QxRefPtr<QxFormatedArray> array(new QxFormatedArray("P3f", 3, 12, nullptr, false));
    std::string binary = harness.writeBinary(array.get());
    // Counted from the end: 36 bytes of data, then the 5 bytes of the last child, whose value
    // begins after its one type byte.
    const size_t elementSizeValue = binary.size() - 36 - 5 + 1;
    // 3 x 100000000 is 300,000,000 and fits an int32_t, so the product does not overflow and the
    // verdict is eTruncated for the missing data.
    const int32_t huge = 100000000;
    std::memcpy(binary.data() + elementSizeValue, &huge, 4);
    QxArchiveError error;
    EXPECT_FALSE(readArray<QxFormatedArray>(harness, binary, false, &error));
    EXPECT_EQ(error, QxArchiveError::eTruncated);
}
