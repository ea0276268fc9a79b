/*
 * Checks that a vertex layout written as text turns into attributes packed one after another, and
 * that the same layout comes back as text. A format built from numeric codes then sizes a vertex
 * buffer, and a cursor over that buffer must point at the format's offsets inside its storage.
 * Rejected texts must give an empty reference instead of a partial format.
 */
#include "Renderer/QxVertexBuffer.h"
#include "Renderer/QxVertexCursor.h"
#include "Renderer/QxVertexFormat.h"

#include <gtest/gtest.h>

#include <vector>

// Bounds find vertex positions through the format's offsets and stride, so a wrong offset or size would
// measure the wrong bytes.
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
        const char* text;
        bool valid;
        std::vector<Attribute> attributes;
        int stride;
        // Differs from the input where an attribute has two spellings: "Sn3f" is read as semantic
        // 2 and written back as "N3f".
        const char* written;
    };
    // Offsets are running sums without padding: in "T31sSt4fSb3f" the short takes 2 bytes, four
    // floats 16 and three floats 12, giving offsets 0, 2 and 18 and stride 30.
    const Case cases[] = {
        {"P3fC4bT02f", true, {{1, 11, 0}, {7, 4, 12}, {3, 10, 16}}, 24, "P3fC4bT02f"},
        {"P3fT02fC4b", true, {{1, 11, 0}, {3, 10, 12}, {7, 4, 20}}, 24, "P3fT02fC4b"},
        {"P3fSn3f", true, {{1, 11, 0}, {2, 11, 12}}, 24, "P3fN3f"},
        {"T31sStSb", false, {}, 0, ""},
        {"T31sSt4fSb3f", true, {{6, 5, 0}, {8, 12, 2}, {9, 11, 18}}, 30, "T31sSt4fSb3f"},
        {"", true, {}, 0, ""},
        {"X3f", false, {}, 0, ""},
        {"P3d", false, {}, 0, ""},
        {"P3", false, {}, 0, ""},
        {"p3f", false, {}, 0, ""},
        {"P3fP3fP3fP3fP3fP3fP3fP3fP3f", false, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(c.text));
        ASSERT_EQ(format.valid(), c.valid);
        if (!format)
            continue;
        // Fatal on a mismatch, because the loop below indexes both lists by the expected count.
        ASSERT_EQ(format->getAttributeCount(), int(c.attributes.size()));
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            const QxVertexFormat::Attribute& a = format->getAttribute(int(i));
            EXPECT_EQ(a.mSemantic, c.attributes[i].semantic) << "attribute " << i;
            EXPECT_EQ(a.mType, c.attributes[i].type) << "attribute " << i;
            EXPECT_EQ(a.mOffset, c.attributes[i].offset) << "attribute " << i;
            EXPECT_EQ(a.mIndex, 0);
        }
        EXPECT_EQ(format->getStride(), c.stride);
        EXPECT_EQ(format->toString(), c.written);
    }
}

TEST(VertexFormat, BuffersAndCursorsFollowTheFormat)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::create(2, 1, 11, 0, 7, 4, 0));
    ASSERT_TRUE(format);
    EXPECT_EQ(format->toString(), "P3fC4b");
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
    EXPECT_EQ(buffer->getNbElements(), 4);
    EXPECT_EQ(buffer->getElementSize(), 16);
    EXPECT_EQ(buffer->getSize(), 64);
    EXPECT_EQ(buffer->getData()->getSize(), 64u);
    EXPECT_EQ(buffer->getKind(), QxEngine::QxGraphicsResource::eKindMemory);

    QxRefPtr<QxVertexFormat> textured(QxVertexFormat::fromString("P3fC4bT02f"));
    // The same buffer takes a new format and count, so its size becomes 2 * 24 = 48.
    buffer->reallocate(textured.get(), 2, QxGraphicsBuffer::eUsageMemory);
    EXPECT_EQ(buffer->getSize(), 48);
    QxVertexCursor cursor(buffer.get());
    // Fetched after the reallocation, which may have moved the storage.
    unsigned char* start = buffer->getData()->getData();
    EXPECT_EQ(cursor.mStride, 24);
    EXPECT_EQ(cursor.mPosition, start);
    EXPECT_EQ(cursor.mColorPtr, start + 12);
    EXPECT_EQ(cursor.mTexCoord[0], start + 16);
    // Attributes the format lacks leave their pointers null.
    EXPECT_EQ(cursor.mTexCoord[1], nullptr);
    EXPECT_EQ(cursor.mNormal, nullptr);
    EXPECT_EQ(cursor.mTangent, nullptr);
    EXPECT_EQ(cursor.mBitangent, nullptr);
}
