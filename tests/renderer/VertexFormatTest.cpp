/*
 * Checks vertex layouts from their text form down to the bytes a cursor points at. Formats come
 * from a text, from create's argument list or from attributes set one by one, and are then
 * compared by attribute codes, offsets, stride and the text they write back. The same formats then
 * size vertex buffers, and cursors over those buffers must point at the attributes' offsets. The
 * last test covers the size arithmetic beneath the buffers, with element counts and sizes that are
 * negative, zero or too large.
 */
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

// Vertex writers, bounds and back ends find attributes through the format's offsets and stride, so a
// wrong offset or size would address the wrong bytes; a format that parses from a malformed text would
// describe bytes nobody wrote.
TEST(VertexFormat, ParsesLayoutsAndWritesThemBack)
{
    struct Attribute
    {
        int semantic;
        int type;
        int offset;
    };
    struct Case
    {
        // Each attribute is a semantic token, a component count and a type letter. T also carries
        // its set number before the count, so T02f is set 0 with two floats.
        const char* text;
        bool valid;
        std::vector<Attribute> attributes;
        int stride;
        const char* written;
    };
    // In these rows the type code is the component count plus 0 for b, 4 for s and 8 for f, so 4b
    // is 4, 2s is 6 and 3f is 11. Offsets are running byte sums without padding: P1bN2sT14f puts
    // its shorts at 1 and its floats at 1 + 4 = 5, and the stride is 5 + 16 = 21. Sn and N share
    // semantic 2, which is why P3fSn3f is written back as P3fN3f.
    const Case cases[] = {
        {"P3fC4bT02f", true, {{1, 11, 0}, {7, 4, 12}, {3, 10, 16}}, 24, "P3fC4bT02f"},
        {"P3fT02fC4b", true, {{1, 11, 0}, {3, 10, 12}, {7, 4, 20}}, 24, "P3fT02fC4b"},
        {"P3fSn3f", true, {{1, 11, 0}, {2, 11, 12}}, 24, "P3fN3f"},
        {"T31sSt4fSb3f", true, {{6, 5, 0}, {8, 12, 2}, {9, 11, 18}}, 30, "T31sSt4fSb3f"},
        {"P1bN2sT14f", true, {{1, 1, 0}, {2, 6, 1}, {4, 12, 5}}, 21, "P1bN2sT14f"},
        {"P3fP3fP3fP3fP3fP3fP3fP3f",
         true,
         {{1, 11, 0}, {1, 11, 12}, {1, 11, 24}, {1, 11, 36}, {1, 11, 48}, {1, 11, 60}, {1, 11, 72}, {1, 11, 84}},
         96,
         "P3fP3fP3fP3fP3fP3fP3fP3f"},
        {"", true, {}, 0, ""},
        // Unknown tokens and letters, in any position.
        {"X3f", false, {}, 0, ""},
        {"p3f", false, {}, 0, ""},
        {"P3d", false, {}, 0, ""},
        {"P3fSx3f", false, {}, 0, ""},
        {"T43f", false, {}, 0, ""},
        // Cut short.
        {"P3", false, {}, 0, ""},
        {"P3fT0", false, {}, 0, ""},
        {"P3fS", false, {}, 0, ""},
        {"T31sStSb", false, {}, 0, ""},
        // Counts outside 1 to 4, and a ninth attribute, would not fit the layout.
        {"P0f", false, {}, 0, ""},
        {"P5f", false, {}, 0, ""},
        {"C9b", false, {}, 0, ""},
        {"P3fP3fP3fP3fP3fP3fP3fP3fP3f", false, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(c.text));
        // Rejected text must give a null format; an empty text is valid and gives a format with no
        // attributes and stride 0.
        ASSERT_EQ(format.valid(), c.valid);
        if (!format)
            continue;
        // Fatal on mismatch, because the loop below indexes the format by the expected count.
        ASSERT_EQ(format->getAttributeCount(), int(c.attributes.size()));
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            const QxVertexFormat::Attribute& a = format->getAttribute(int(i));
            EXPECT_EQ(a.mSemantic, c.attributes[i].semantic) << "attribute " << i;
            EXPECT_EQ(a.mType, c.attributes[i].type) << "attribute " << i;
            EXPECT_EQ(a.mOffset, c.attributes[i].offset) << "attribute " << i;
            // Stays 0 for texture sets too: the set number is part of the semantic, 3 for T0, 4
            // for T1 and 6 for T3.
            EXPECT_EQ(a.mIndex, 0);
        }
        EXPECT_EQ(format->getStride(), c.stride);
        EXPECT_EQ(format->toString(), c.written);
        // What toString writes parses back to the same layout.
        QxRefPtr<QxVertexFormat> again(QxVertexFormat::fromString(format->toString()));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->getStride(), format->getStride());
        EXPECT_EQ(again->getAttributeCount(), format->getAttributeCount());
    }
}

// A null format and an empty text are different results: create gives null for a layout it cannot
// build, while a format that exists but holds an attribute with no text form writes an empty
// string, dropping even its valid position.
TEST(VertexFormat, FormatsBuiltInCodeWriteTheirTextOrNothing)
{
    struct Case
    {
        const char* what;
        QxVertexFormat* format;
        const char* written; // null: not built
        int stride;
    };
    // Builds a position of three floats at offset 0 and a second attribute right behind its 12
    // bytes, so only the second one's codes vary between cases.
    auto filled = [](int semantic, int type) {
        auto* format = new QxVertexFormat(2);
        format->setAttribute(0, 0, 1, 11, 0);
        format->setAttribute(1, 12, semantic, type, 0);
        return format;
    };
    const Case cases[] = {
        {"one position", QxVertexFormat::create(1, 1, 11, 0), "P3f", 12},
        {"position and colour", QxVertexFormat::create(2, 1, 11, 0, 7, 4, 0), "P3fC4b", 16},
        {"position and texture set 0", QxVertexFormat::create(2, 1, 11, 0, 3, 10, 0), "P3fT02f", 20},
        {"a type code past the table", QxVertexFormat::create(1, 1, 13, 0), nullptr, 0},
        {"more attributes than fit",
         QxVertexFormat::create(9, 1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9, 0, 1, 9,
                                0),
         nullptr, 0},
        // setAttribute leaves the stride to the caller.
        {"filled entry by entry", filled(2, 11), "P3fN3f", 0},
        {"an attribute without a semantic token", filled(10, 11), "", 0},
        {"an attribute without a type", filled(2, 0), "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxRefPtr<QxVertexFormat> format(c.format);
        // Tests the pointer, not the text, so the cases expecting "" still require a format.
        ASSERT_EQ(format.valid(), c.written != nullptr);
        if (!format)
            continue;
        EXPECT_EQ(format->toString(), c.written);
        EXPECT_EQ(format->getStride(), c.stride);
    }
}

TEST(VertexFormat, BuffersAndCursorsFollowTheFormat)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::create(2, 1, 11, 0, 7, 4, 0));
    ASSERT_TRUE(format);
    // Four vertices of 12 + 4 bytes each make the 64 bytes expected below.
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
    EXPECT_EQ(buffer->getNbElements(), 4);
    EXPECT_EQ(buffer->getElementSize(), 16);
    EXPECT_EQ(buffer->getSize(), 64);
    EXPECT_EQ(buffer->getData()->getSize(), 64u);
    EXPECT_EQ(buffer->getKind(), QxEngine::QxGraphicsResource::eKindMemory);

    QxRefPtr<QxVertexFormat> textured(QxVertexFormat::fromString("P3fC4bT02f"));
    // Both the layout and the count change: two vertices of 24 bytes make 48, and the buffer must
    // report the new format.
    buffer->reallocate(textured.get(), 2, QxGraphicsBuffer::eUsageMemory);
    EXPECT_EQ(buffer->getSize(), 48);
    EXPECT_EQ(buffer->getFormat(), textured.get());
    QxVertexCursor cursor(buffer.get());
    // Read after the reallocation, so the expected addresses lie in the storage the buffer holds
    // now.
    unsigned char* start = buffer->getData()->getData();
    EXPECT_EQ(cursor.mStride, 24);
    EXPECT_EQ(cursor.mPosition, start);
    EXPECT_EQ(cursor.mColorPtr, start + 12);
    EXPECT_EQ(cursor.mTexCoord[0], start + 16);
    // An attribute the format lacks leaves a null pointer in the cursor.
    EXPECT_EQ(cursor.mTexCoord[1], nullptr);
    EXPECT_EQ(cursor.mNormal, nullptr);
    EXPECT_EQ(cursor.mTangent, nullptr);
    EXPECT_EQ(cursor.mBitangent, nullptr);

    // Only sets 0 and 1 have cursor entries; the tangent frame has its own.
    QxRefPtr<QxVertexFormat> frame(QxVertexFormat::fromString("T22fN3fT32fSt3fSb3fT12f"));
    // The offsets run T2 at 0, N at 8, T3 at 20, St at 28, Sb at 40 and T1 at 52. Sets 2 and 3 get
    // no pointer but still take up their bytes, which shifts everything after them.
    QxRefPtr<QxVertexBuffer> frameBuffer(new QxVertexBuffer(frame.get(), 1, QxGraphicsBuffer::eUsageMemory));
    QxVertexCursor frameCursor(frameBuffer.get());
    start = frameBuffer->getData()->getData();
    EXPECT_EQ(frameCursor.mTexCoord[0], nullptr);
    EXPECT_EQ(frameCursor.mTexCoord[1], start + 52);
    EXPECT_EQ(frameCursor.mNormal, start + 8);
    EXPECT_EQ(frameCursor.mTangent, start + 28);
    EXPECT_EQ(frameCursor.mBitangent, start + 40);
    EXPECT_EQ(frameCursor.mPosition, nullptr);
}

// Sizes that the 32-bit fields cannot hold leave the buffer without elements instead of claiming bytes it
// does not have.
TEST(VertexFormat, BuffersRefuseSizesTheirFieldsCannotHold)
{
    struct Case
    {
        int nbElements;
        int elementSize;
        int expectedElements;
        int expectedSize;
    };
    // 65536 x 32768 is 2^31, one more than INT_MAX, so it is the smallest product that overflows.
    const Case cases[] = {
        {3, 2, 3, 6}, {0, 4, 0, 0}, {-1, 2, 0, 0}, {2, -4, 0, 0}, {INT_MAX, 4, 0, 0}, {65536, 32768, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nbElements << " x " << c.elementSize);
        QxRefPtr<QxGraphicsBuffer> buffer(new QxGraphicsBuffer(c.nbElements, c.elementSize, 0));
        EXPECT_EQ(buffer->getNbElements(), c.expectedElements);
        EXPECT_EQ(buffer->getSize(), c.expectedSize);
        // The allocated storage must agree with the reported size, including 0 bytes for a refused
        // request.
        EXPECT_EQ(buffer->getData()->getSize(), unsigned(c.expectedSize));
    }
    // INT_MAX itself still fits; -1 marks a product that does not.
    EXPECT_EQ(QxGraphicsBuffer::getByteSize(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(QxGraphicsBuffer::getByteSize(INT_MAX, 2), -1);
}
