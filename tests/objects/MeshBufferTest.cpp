/*
 * Exercises the mesh buffer class that holds a vertex and index buffer as one compressed stream.
 * Most tests build vertices with a predictable pattern, construct an encoded buffer from them,
 * load its stream into a second buffer through decoded(), and compare what comes out. Because
 * decoding may return vertices in another order, results are compared by position: either as sets
 * of triangles or by looking up the source vertex of each decoded one. The remaining tests cover
 * meshes that produce no stream, streams that are cut short, the bounds checks of the byte reader,
 * and a trip through both archive formats.
 */
#include "support/EngineArchive.h"

#include "objects/MeshBufferSupport.h"

#include "renderer/QxCTMBuffer.h"

#include <gtest/gtest.h>

namespace {

// The mesh buffer's stream decoded into a fresh mesh buffer, as an archive read does.
QxRefPtr<QxCTMBuffer> decoded(const QxCTMBuffer& encoded)
{
    // Starts from an empty buffer, so everything the caller sees afterwards comes from load(). The
    // usage is passed beside the stream, and the tests expect to find it on the decoded buffers.
    QxRefPtr<QxCTMBuffer> buffer(new QxCTMBuffer());
    buffer->load(encoded.getUsage(), QxRefPtr<QxByteArray>(encoded.getData()));
    return buffer;
}

// The triangle list that a mesh stands for. Without indices, consecutive vertices form triangles:
// 4 vertices give {0, 1, 2} and vertex 3 is left over, and fewer than 3 vertices give an empty
// list.
std::vector<uint32_t> listOf(const std::vector<uint32_t>& indices, int vertexCount)
{
    if (!indices.empty())
        return indices;
    std::vector<uint32_t> list;
    for (int i = 0; i + 2 < vertexCount; i += 3)
        list.insert(list.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
    return list;
}

} // namespace

// Compares formats, counts, usage and triangles; the values of colours and texture coordinates are
// left to the two tests that follow.
TEST(MeshBuffer, EncodedBuffersDecodeToInterleavedVerticesAndShortIndices)
{
    struct Case
    {
        const char* format;
        int count;
        std::vector<uint32_t> indices;
        int indexSize;
        // Differs from the source format where decoding normalises it: one-float texture sets grow
        // to two floats, three-byte and float colours become four bytes, and the position moves to
        // the front.
        const char* decodedFormat;
    };
    const Case cases[] = {
        {"P3f", 6, {}, 0, "P3f"},
        {"P3fT01f", 3, {}, 0, "P3fT02f"},
        {"P3fC3b", 4, {}, 0, "P3fC4b"},
        {"P3fN3fC4bT02fT12f", 5, {0, 1, 2, 2, 3, 4, 4, 0, 2}, 2, "P3fN3fC4bT02fT12f"},
        {"P3fC4fT01fT12f", 4, {0, 1, 2, 0, 2, 3, 3, 1}, 4, "P3fC4bT02fT12f"},
        {"N3fP3f", 700, {}, 0, "P3fN3f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        QxRefPtr<QxVertexBuffer> vertices = makeVertices(c.format, c.count, QxGraphicsBuffer::eUsageDynamic);
        // An empty index list becomes a null index buffer, the non-indexed form, so the index size
        // of 0 in those rows is never used.
        QxRefPtr<QxIndexBuffer> indices = c.indices.empty() ? nullptr : makeIndices(c.indices, c.indexSize);
        QxCTMBuffer encoded(vertices.get(), indices.get());
        ASSERT_NE(encoded.getData(), nullptr);
        EXPECT_EQ(encoded.getUsage(), QxGraphicsBuffer::eUsageDynamic);
        EXPECT_EQ(encoded.getVertexBuffer(), nullptr) << "encoding decodes nothing";

        QxRefPtr<QxCTMBuffer> buffer = decoded(encoded);
        ASSERT_NE(buffer->getVertexBuffer(), nullptr);
        ASSERT_NE(buffer->getIndexBuffer(), nullptr);
        const QxVertexBuffer& out = *buffer->getVertexBuffer();
        const QxIndexBuffer& outIndices = *buffer->getIndexBuffer();
        EXPECT_EQ(out.getFormat()->toString(), c.decodedFormat);
        EXPECT_EQ(out.getNbVertices(), c.count);
        EXPECT_EQ(out.getUsage(), QxGraphicsBuffer::eUsageDynamic);
        // Expected in the row with 4-byte source indices as well, since decoded indices are 2
        // bytes wide whatever went in.
        EXPECT_EQ(outIndices.getElementSize(), 2);
        EXPECT_EQ(outIndices.getUsage(), QxGraphicsBuffer::eUsageDynamic);
        // A trailing partial triangle is dropped.
        std::vector<uint32_t> list = listOf(c.indices, c.count);
        // The row with 8 indices keeps 8 - 2 = 6 of them. Lists made by listOf() are whole
        // triangles already.
        list.resize(list.size() - list.size() % 3);
        // trianglesOf() only rotates the corners, so a triangle whose winding was flipped compares
        // as different.
        EXPECT_EQ(trianglesOf(out, indicesOf(outIndices)), trianglesOf(*vertices, list));
    }
}

TEST(MeshBuffer, TextureSetsOfOneFloatGetVOneAndThreeByteColoursGetOpaqueAlpha)
{
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3fT01fC3b", 3);
    const int stride = vertices->getFormat()->getStride();
    unsigned char* data = vertices->getData()->getData();
    const unsigned char color[3] = {255, 0, 128};
    // The source record is 12 bytes of position, 4 bytes of texture float, then the colour at 16.
    // All vertices get the same colour, so its check needs no vertex matching, and 255, 0 and 128
    // are values that survive the byte conversion unchanged.
    for (int v = 0; v < 3; ++v)
        std::memcpy(data + v * stride + 16, color, 3);
    QxRefPtr<QxCTMBuffer> buffer = decoded(QxCTMBuffer(vertices.get(), nullptr));
    ASSERT_NE(buffer->getVertexBuffer(), nullptr);
    const QxVertexBuffer& out = *buffer->getVertexBuffer();
    // Must stop the test on a mismatch: the fixed offsets below, colour at 12 and texture pair at
    // 16, hold only for this layout.
    ASSERT_EQ(out.getFormat()->toString(), "P3fC4bT02f");
    const std::vector<int> match = matchByPosition(*vertices, out);
    for (int v = 0; v < 3; ++v) {
        const unsigned char* record = vertexAt(out, v);
        const unsigned char expectedColor[4] = {255, 0, 128, 255};
        EXPECT_EQ(std::memcmp(record + 12, expectedColor, 4), 0);
        float uv[2];
        std::memcpy(uv, record + 16, 8);
        float u;
        std::memcpy(&u, vertexAt(*vertices, match[v]) + 12, 4);
        // The tolerance is half a step of 1/4096.
        EXPECT_NEAR(uv[0], u, 1.0f / 8192);
        EXPECT_EQ(uv[1], 1.0f);
    }
}

// At the attribute precision of 1/256 with the truncating conversion back to bytes, the components 1 to 127
// come back one lower; 0 and 128 to 255 survive.
TEST(MeshBuffer, ColourBytesComeBackAsTheCodecPrecisionAllows)
{
    // 256 vertices would cover the byte values, but without indices only whole triples form
    // triangles; 258 = 3 * 86 leaves no vertex unused.
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3fC4b", 258);
    const int stride = vertices->getFormat()->getStride();
    for (int v = 0; v < 258; ++v) {
        unsigned char* color = vertices->getData()->getData() + v * stride + 12;
        // Each component runs through all 256 values, shifted by 64 from its neighbour: vertex 0
        // gets 0, 64, 128, 192.
        for (int c = 0; c < 4; ++c)
            color[c] = static_cast<unsigned char>((v + 64 * c) % 256);
    }
    QxRefPtr<QxCTMBuffer> buffer = decoded(QxCTMBuffer(vertices.get(), nullptr));
    ASSERT_NE(buffer->getVertexBuffer(), nullptr);
    const QxVertexBuffer& out = *buffer->getVertexBuffer();
    const std::vector<int> match = matchByPosition(*vertices, out);
    for (int v = 0; v < 258; ++v) {
        ASSERT_GE(match[v], 0);
        for (int c = 0; c < 4; ++c) {
            const int original = vertexAt(*vertices, match[v])[12 + c];
            // With rounding to the nearest 1/256, 127 / 255 becomes 127 steps, which is 126.5 in
            // bytes and truncates to 126. 128 / 255 becomes 129 steps, which is 128.496 and
            // truncates to 128.
            const int expected = original >= 1 && original <= 127 ? original - 1 : original;
            ASSERT_EQ(vertexAt(out, v)[12 + c], expected) << "byte " << original;
        }
    }
}

TEST(MeshBuffer, MeshesOutsideWhatTheStreamHoldsAreNotEncoded)
{
    struct Case
    {
        const char* name;
        QxRefPtr<QxVertexBuffer> vertices;
        QxRefPtr<QxIndexBuffer> indices;
    };
    // A refused mesh shows as a null stream after construction. 65,538 is the smallest multiple of
    // three above the 65,536 vertices that 16 bits can address, so that row has no leftover
    // vertices to confuse the result.
    const Case cases[] = {
        {"tangents", makeVertices("P3fSt3f", 3), nullptr},
        {"16-bit texture coordinates", makeVertices("P3fT02s", 3), nullptr},
        {"four-float positions", makeVertices("P4f", 3), nullptr},
        {"no position", makeVertices("N3f", 3), nullptr},
        {"1-byte indices", makeVertices("P3f", 3), makeIndices({0, 1, 2}, 1)},
        {"index out of range", makeVertices("P3f", 3), makeIndices({0, 1, 3}, 2)},
        {"no whole triangle", makeVertices("P3f", 2), nullptr},
        {"more vertices than 16-bit indices address", makeVertices("P3f", 65538), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QxCTMBuffer encoded(c.vertices.get(), c.indices.get());
        EXPECT_EQ(encoded.getData(), nullptr);
    }
    QxCTMBuffer none(nullptr, nullptr);
    EXPECT_EQ(none.getData(), nullptr);
}

TEST(MeshBuffer, StreamsThatDoNotDecodeLeaveNoBuffers)
{
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3fN3f", 30);
    QxCTMBuffer encoded(vertices.get(), nullptr);
    ASSERT_NE(encoded.getData(), nullptr);
    const unsigned char* stream = encoded.getData()->getData();
    const size_t size = size_t(encoded.getData()->getSize());
    // The cuts fall before the first byte, inside the four-byte magic, shortly after the start, in
    // the middle, and one byte before the end, where nearly everything is present.
    for (size_t cut : {size_t(0), size_t(3), size_t(40), size / 2, size - 1}) {
        SCOPED_TRACE(cut);
        QxRefPtr<QxCTMBuffer> buffer(new QxCTMBuffer());
        buffer->load(1, byteArrayOf(stream, cut));
        EXPECT_EQ(buffer->getVertexBuffer(), nullptr);
        EXPECT_EQ(buffer->getIndexBuffer(), nullptr);
        EXPECT_EQ(buffer->getData()->getSize(), int64_t(cut)) << "the stream is kept as read";
    }
    QxRefPtr<QxCTMBuffer> empty(new QxCTMBuffer());
    // A null stream has to be accepted like an empty one.
    empty->load(1, nullptr);
    EXPECT_EQ(empty->getVertexBuffer(), nullptr);
}

TEST(MeshBuffer, ByteArrayReaderRefusesReadsPastTheEnd)
{
    const unsigned char bytes[5] = {1, 2, 3, 4, 5};
    // Positions in this test: the read of 2 and the skip of 1 lead to 3, where the byte is 4. Two
    // bytes are left, so a read of 3 fails and must not move the position; the later read of 2
    // then yields 4 and 5 and reaches the end.
    QxByteArrayReader reader(byteArrayOf(bytes, 5).get());
    unsigned char out[4] = {};
    EXPECT_TRUE(reader.read(out, 2));
    EXPECT_EQ(out[1], 2);
    EXPECT_TRUE(reader.skip(1));
    EXPECT_EQ(*reader.current(), 4);
    EXPECT_FALSE(reader.read(out, 3));
    // In 32 bits 3 + 0xFFFFFFFF is 2, which a check on the sum would accept.
    EXPECT_FALSE(reader.skip(0xFFFFFFFFu)) << "position + n must not wrap round";
    EXPECT_TRUE(reader.read(out, 2));
    EXPECT_EQ(out[1], 5);
    EXPECT_FALSE(reader.read(out, 1));
}

TEST(MeshBuffer, ArchivesKeepTheStreamAndDecodeItWhenRead)
{
    EngineArchive archive;
    QxRefPtr<QxVertexBuffer> vertices = makeVertices("P3fN3fT02f", 40, QxGraphicsBuffer::eUsageStatic);
    QxRefPtr<QxCTMBuffer> encoded(new QxCTMBuffer(vertices.get(), nullptr));
    ASSERT_NE(encoded->getData(), nullptr);
    // Copied up front as the reference for both archive formats.
    const std::vector<unsigned char> stream(encoded->getData()->getData(),
                                            encoded->getData()->getData() + encoded->getData()->getSize());
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        const std::string bytes = xml ? archive.writeXml(encoded.get()) : archive.writeBinary(encoded.get());
        QxRefPtr<QxObject> object = xml ? archive.readXml(bytes) : archive.readBinary(bytes);
        ASSERT_NE(object, nullptr);
        // The cast on the next line is unchecked, so the type name has to be confirmed first.
        ASSERT_EQ(object->getType()->mName, std::string("QxCTMBuffer"));
        auto* read = static_cast<QxCTMBuffer*>(object.get());
        EXPECT_EQ(read->getUsage(), QxGraphicsBuffer::eUsageStatic);
        ASSERT_NE(read->getVertexBuffer(), nullptr);
        EXPECT_EQ(read->getVertexBuffer()->getNbVertices(), 40);
        EXPECT_EQ(read->getVertexBuffer()->getUsage(), QxGraphicsBuffer::eUsageStatic);
        // Written again, the stream is the same bytes.
        ASSERT_NE(read->getData(), nullptr);
        // The codec is lossy, so identical bytes show that the stream itself was archived, not a
        // new encoding of the decoded vertices.
        EXPECT_EQ(std::vector<unsigned char>(read->getData()->getData(),
                                             read->getData()->getData() + read->getData()->getSize()),
                  stream);
    }
}
