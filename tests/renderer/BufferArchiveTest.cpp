/*
 * Writes vertex and index buffers to the engine's archive in its binary and XML forms, reads them
 * back and compares format, counts, usage and bytes. fillVertices gives a source buffer known
 * contents, EngineArchive converts it, readAs checks the class of what comes back, and bytesOf
 * copies the bytes for comparing. One test goes through the node tree alone, to show that the two
 * buffers share no memory. The last one builds XML by hand whose parts contradict each other or
 * promise too much, and expects no object from it.
 */
#include "support/EngineArchive.h"

#include "renderer/QxIndexBuffer.h"
#include "renderer/QxVertexBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every component gets a distinct value that the XML form writes exactly (it keeps six significant
// digits of a float).
void fillVertices(QxVertexBuffer& buffer)
{
    const QxVertexFormat& format = *buffer.getFormat();
    unsigned char* data = buffer.getData()->getData();
    int counter = 0;
    for (int v = 0; v < buffer.getNbVertices(); ++v) {
        for (int a = 0; a < format.getAttributeCount(); ++a) {
            const QxVertexFormat::Attribute& attribute = format.getAttribute(a);
            // Relies on the type values running in groups of four, with one to four components:
            // value 3 gives (3 - 1) % 4 + 1 = 3, value 5 gives 1 and value 8 gives 4.
            const int components = (attribute.mType - 1) % 4 + 1;
            // getTypeSize covers the whole attribute, so three floats give 12 / 3 = 4 bytes per
            // component.
            const int size = QxVertexFormat::getTypeSize(attribute.mType) / components;
            for (int c = 0; c < components; ++c, ++counter) {
                unsigned char* at = data + v * format.getStride() + attribute.mOffset + c * size;
                // Byte values wrap at 256: counter 0 gives 5, counter 7 gives 264 - 256 = 8. As 37
                // is odd, 256 counters in a row give different bytes.
                if (size == 1) {
                    *at = static_cast<unsigned char>(counter * 37 + 5);
                } else if (size == 2) {
                    // Counter 0 gives -15000 and counter 47 gives 32047; from 48 on the value no
                    // longer fits a short.
                    const short value = static_cast<short>(counter * 1001 - 15000);
                    std::memcpy(at, &value, 2);
                } else {
                    // Quarters (-3, -2.75, -2.5) are exact in binary and short in decimal. They
                    // are copied with memcpy because the address need not be aligned for a float.
                    const float value = counter * 0.25f - 3.0f;
                    std::memcpy(at, &value, 4);
                }
            }
        }
    }
}

// Reads one object and hands it on as T. The class is checked by name first, since static_cast
// checks nothing. A failed read and an object of another class both give null, so the result must
// be asserted before use.
template <class T> QxRefPtr<T> readAs(EngineArchive& archive, const std::string& bytes, bool xml)
{
    QxRefPtr<QxObject> object = xml ? archive.readXml(bytes) : archive.readBinary(bytes);
    if (!object || !object->getType()->isKindOf(T::classType()->mName))
        return nullptr;
    return QxRefPtr<T>(static_cast<T*>(object.get()));
}

// Returns a copy, which stays as it was when the buffer changes later. A buffer without data gives
// an empty vector, the same as one of size 0.
std::vector<unsigned char> bytesOf(const QxGraphicsBuffer& buffer)
{
    const QxDataBuffer* data = buffer.getData();
    return data && data->getData() ? std::vector<unsigned char>(data->getData(), data->getData() + data->getSize())
                                   : std::vector<unsigned char>();
}

} // namespace

TEST(BufferArchive, VertexBuffersRoundTripInBothForms)
{
    EngineArchive archive;
    struct Case
    {
        const char* format;
        int nbVertices;
        int usage;
    };
    // The last case has no vertices: its format and usage must survive with no bytes to store.
    const Case cases[] = {
        {"P3f", 3, QxGraphicsBuffer::eUsageMemory},        {"P3fC4bT02f", 4, QxGraphicsBuffer::eUsageStatic},
        {"P3fN3fC4b", 2, QxGraphicsBuffer::eUsageDynamic}, {"T31sSt4fSb3f", 3, QxGraphicsBuffer::eUsageStatic},
        {"P3fC4b", 0, QxGraphicsBuffer::eUsageMemory},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(c.format));
        QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(format.get(), c.nbVertices, c.usage));
        fillVertices(*buffer);
        for (bool xml : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.format << (xml ? " in XML" : " in binary"));
            const std::string bytes = xml ? archive.writeXml(buffer.get()) : archive.writeBinary(buffer.get());
            QxRefPtr<QxVertexBuffer> read = readAs<QxVertexBuffer>(archive, bytes, xml);
            ASSERT_TRUE(read);
            ASSERT_TRUE(read->getFormat());
            EXPECT_EQ(read->getFormat()->toString(), c.format);
            EXPECT_EQ(read->getNbVertices(), c.nbVertices);
            EXPECT_EQ(read->getElementSize(), format->getStride());
            EXPECT_EQ(read->getUsage(), c.usage);
            // One element is a whole vertex: P3f takes 3 * 4 = 12 bytes, so 3 vertices make 36.
            EXPECT_EQ(read->getSize(), c.nbVertices * format->getStride());
            EXPECT_EQ(read->getKind(), QxEngine::QxGraphicsResource::eKindMemory);
            // The data buffer holds exactly the vertices' bytes.
            EXPECT_EQ(bytesOf(*read), bytesOf(*buffer));
        }
    }
}

// A tree that was built from an object and read back without passing through bytes must not take the
// source buffer's memory: both buffers live on, and each frees only its own bytes.
TEST(BufferArchive, TreeReadBackWithoutSerializingCopiesTheBytes)
{
    EngineArchive archive;
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(format.get(), 5, QxGraphicsBuffer::eUsageStatic));
    fillVertices(*buffer);
    const std::vector<unsigned char> before = bytesOf(*buffer);
    {
        // The scope releases the tree and the object read from it while the source buffer is still
        // held. The comparison after it would show if that release had touched the source's bytes.
        QxRefPtr<QxArchiveNode> tree = archive.toTree(buffer.get());
        QxRefPtr<QxObject> object = archive.fromTree(tree.get());
        ASSERT_TRUE(object && object->getType()->isKindOf(QxVertexBuffer::classType()->mName));
        auto* read = static_cast<QxVertexBuffer*>(object.get());
        EXPECT_EQ(bytesOf(*read), before);
        EXPECT_NE(read->getData()->getData(), buffer->getData()->getData());
    }
    EXPECT_EQ(bytesOf(*buffer), before);
}

TEST(BufferArchive, IndexBuffersKeepTheirElementSize)
{
    EngineArchive archive;
    struct Case
    {
        int indexSize;
        std::vector<uint32_t> indices;
        const char* hex; // the XML body, null to skip
    };
    // The dump is little-endian, eight bytes to a line: 70000 is 0x00011170, written 70 11 01 00,
    // and the ninth 1-byte index starts a new line. Values such as 255, 65535 and 16777216 need
    // the full width of their index, so a narrowed one would show.
    const Case cases[] = {
        {1, {0, 1, 2, 255, 17, 3, 4, 5, 6}, "<Data>\n00 01 02 FF 11 03 04 05\n06\n"},
        {2, {2, 0, 1, 65535}, "<Data>\n02 00 00 00 01 00 FF FF\n"},
        {4, {70000, 0, 1, 16777216}, "<Data>\n70 11 01 00 00 00 00 00\n01 00 00 00 00 00 00 01\n"},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxIndexBuffer> buffer(
            new QxIndexBuffer(int(c.indices.size()), c.indexSize, QxGraphicsBuffer::eUsageDynamic));
        // Copies the first indexSize bytes of each 32-bit value, which are the low-order ones on a
        // little-endian machine: 65535 in two bytes gives FF FF.
        for (size_t i = 0; i < c.indices.size(); ++i)
            std::memcpy(buffer->getData()->getData() + i * c.indexSize, &c.indices[i], c.indexSize);
        for (bool xml : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << c.indexSize << "-byte indices" << (xml ? " in XML" : " in binary"));
            const std::string bytes = xml ? archive.writeXml(buffer.get()) : archive.writeBinary(buffer.get());
            if (xml) {
                // A round trip would also pass if writer and reader made the same mistake; the
                // literal text pins down the written form.
                EXPECT_NE(bytes.find(c.hex), std::string::npos) << bytes;
            }
            QxRefPtr<QxIndexBuffer> read = readAs<QxIndexBuffer>(archive, bytes, xml);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->getNbIndices(), int(c.indices.size()));
            EXPECT_EQ(read->getElementSize(), c.indexSize);
            EXPECT_EQ(read->getUsage(), QxGraphicsBuffer::eUsageDynamic);
            EXPECT_EQ(read->getSize(), int(c.indices.size()) * c.indexSize);
            EXPECT_EQ(bytesOf(*read), bytesOf(*buffer));
        }
    }

    // A buffer nobody filled reads back empty, with 16-bit indices.
    QxRefPtr<QxIndexBuffer> empty(new QxIndexBuffer());
    for (bool xml : {false, true}) {
        const std::string bytes = xml ? archive.writeXml(empty.get()) : archive.writeBinary(empty.get());
        QxRefPtr<QxIndexBuffer> read = readAs<QxIndexBuffer>(archive, bytes, xml);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->getNbIndices(), 0);
        EXPECT_EQ(read->getElementSize(), 2);
        EXPECT_EQ(read->getSize(), 0);
    }
}

// Archives come from downloaded bundles: a buffer whose parts disagree, or whose counts promise more bytes
// than the archive holds, does not read, and nothing is allocated for the promise.
TEST(BufferArchive, MalformedAndOversizedBuffersAreRejected)
{
    EngineArchive archive;
    // A null format leaves out the format child and lowers nbChunks from 3 to 2; null data leaves
    // out the Data element. The count is a long long so that a case can go beyond 32 bits, and it
    // is written without regard to the data.
    auto array = [](const char* cls, const char* format, long long nbElements, int elementSize, const char* data) {
        std::string text = std::string("<") + cls + " version=\"1\" name=\"data\" id=\"2\" nbChunks=\"" +
                           (format ? "3" : "2") + "\">";
        if (format)
            text += std::string("<String name=\"format\" value=\"") + format + "\"/>";
        text += "<Int name=\"nbElements\" value=\"" + std::to_string(nbElements) +
                "\"/><Int name=\"elementSize\" value=\"" + std::to_string(elementSize) + "\"/>";
        if (data)
            text += std::string("<Data>") + data + "</Data>";
        return text + "</" + cls + ">";
    };
    // Takes the format as a finished element, so that a case can put one of another type in its
    // place.
    auto vertices = [](const std::string& first, const std::string& data) {
        return "<root><QxVertexBuffer version=\"1\" name=\"root\" id=\"1\" nbChunks=\"3\">" + first +
               "<Int name=\"usage\" value=\"1\"/>" + data + "</QxVertexBuffer></root>";
    };
    auto format = [](const char* text) { return std::string("<String name=\"format\" value=\"") + text + "\"/>"; };
    auto indices = [](const std::string& first, const std::string& data) {
        return "<root><QxIndexBuffer version=\"1\" name=\"root\" id=\"1\" nbChunks=\"2\">" + first + data +
               "</QxIndexBuffer></root>";
    };
    const std::string usage = "<Int name=\"usage\" value=\"0\"/>";

    struct Case
    {
        const char* what;
        std::string xml;
        bool reads;
    };
    // The well-formed cases prove that the helpers write XML the reader accepts; without them, a
    // slip in a helper could make the other cases pass for the wrong reason. The huge counts
    // promise 100000000 * 16 and 1000000000 * 2 bytes, which both still fit a signed 32-bit int,
    // so an overflow check alone would not stop them. 4294967299 is 2^32 + 3 and would turn into 3
    // if cut to 32 bits.
    const Case cases[] = {
        {"a well-formed vertex buffer", vertices(format("P3f"), array("QxFormatedArray", "P3f", 1, 12, "1 2 3")),
         true},
        {"an unknown format without vertices",
         vertices(format("X3f"), array("QxFormatedArray", "X3f", 0, 0, nullptr)), false},
        {"a format cut short", vertices(format("P3fC4"), array("QxFormatedArray", "P3f", 1, 12, "1 2 3")), false},
        {"vertices larger than the array's elements",
         vertices(format("P3fN3f"), array("QxFormatedArray", "P3f", 1, 12, "1 2 3")), false},
        {"vertices smaller than the array's elements",
         vertices(format("P3f"), array("QxFormatedArray", "P3fN3f", 1, 24, "1 2 3 4 5 6")), false},
        {"a plain byte array of vertices",
         vertices(format("P3f"), array("QxByteArray", nullptr, 1, 12, "00 00 80 3F 00 00 00 40 00 00 40 40")),
         false},
        {"a format that is not a String",
         vertices("<Int name=\"format\" value=\"3\"/>", array("QxFormatedArray", "P3f", 1, 12, "1 2 3")), false},
        {"more vertices than the document holds",
         vertices(format("P3fC4b"), array("QxFormatedArray", "P3fC4b", 100000000, 16, "1 2 3 4 5 6 7")), false},
        {"a vertex count beyond 32 bits",
         vertices(format("P3f"), array("QxFormatedArray", "P3f", 4294967299LL, 12, "1 2 3")), false},

        {"well-formed 1-byte indices", indices(usage, array("QxByteArray", nullptr, 3, 1, "00 01 02")), true},
        {"3-byte indices", indices(usage, array("QxByteArray", nullptr, 2, 3, "00 01 02 03 04 05")), false},
        {"indices of no size", indices(usage, array("QxByteArray", nullptr, 4, 0, nullptr)), false},
        {"fewer index bytes than counted", indices(usage, array("QxByteArray", nullptr, 4, 2, "00 01 02")), false},
        {"more indices than the document holds",
         indices(usage, array("QxByteArray", nullptr, 1000000000, 2, "00 01")), false},
        {"a negative index count", indices(usage, array("QxByteArray", nullptr, -3, 2, nullptr)), false},
        {"a usage that is not an Int",
         indices("<Bool name=\"usage\" value=\"true\"/>", array("QxByteArray", nullptr, 1, 2, "00 01")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxArchiveError error = QxArchiveError::eNone;
        QxRefPtr<QxObject> read = archive.readXml(c.xml, &error);
        EXPECT_EQ(read.valid(), c.reads) << c.xml;
        // For a rejected document only the missing object counts; which error it reports is not
        // checked.
        if (c.reads) {
            EXPECT_EQ(error, QxArchiveError::eNone);
        }
    }
}
