#pragma once

#include "foundation/QxRefCounted.h"

#include <cstddef>
#include <string>

class QxGraphicsObject;

// Layout of one interleaved vertex: up to eight attributes packed without gaps in the order given, each
// with a component type, a byte offset and a semantic. Written as the text of an archive element layout
// (bytearrays/QxElementLayout.h), such as "P3fC4bT02f", whose semantics and type codes it shares. Immutable
// once built; its count has no mutex, so a format is referenced and released on one thread at a time. A
// renderer realises it on first use.
class QxVertexFormat : public QxRefCounted
{
public:
    static constexpr int mscMaxAttributes = 8;

    enum Semantic
    {
        eNone = 0,
        ePosition = 1,
        eNormal = 2,
        eTexCoord0 = 3,
        eTexCoord1 = 4,
        eTexCoord2 = 5,
        eTexCoord3 = 6,
        eColor = 7,
        eTangent = 8,
        eBitangent = 9
    };

    // Type codes: the component count for unsigned bytes (1-4), count + 4 for 16-bit values (5-8),
    // count + 8 for floats (9-12); 0 is no type.
    struct Attribute
    {
        int mType = 0;
        int mOffset = 0;
        int mSemantic = 0;
        // Every format the system builds has 0 here; back ends bind only attributes with index 0.
        int mIndex = 0;
    };

    // `count` zeroed attributes and stride 0, to be filled with setAttribute. Count is clamped to 0..8.
    explicit QxVertexFormat(int count);
    QxVertexFormat(const QxVertexFormat&) = delete;
    QxVertexFormat& operator=(const QxVertexFormat&) = delete;
    // Asks the renderer that realised the format to release its back-end object.
    ~QxVertexFormat() override;

    // A new format (count 0, for a QxRefPtr to take), or null when the text is malformed.
    static QxVertexFormat* fromString(const std::string& text);
    // `count` triples of ints (semantic, type code, index), in vertex order; null when a type code or
    // the count is out of range.
    static QxVertexFormat* create(int count, ...);
    // Bytes of one element of a type code; 0 for codes outside 0..12.
    static int getTypeSize(int typeCode);

    // Changes neither the count nor the stride. Ignored for an index outside the count.
    void setAttribute(int index, int offset, int semantic, int type, int secondaryIndex);

    // The format text; empty when an attribute has a semantic or type that has no token.
    std::string toString() const;

    int getAttributeCount() const { return mAttributeCount; }
    const Attribute& getAttribute(int index) const { return mAttributes[index]; }
    // The first attribute of that semantic and secondary index, or null.
    const Attribute* findAttribute(int semantic, int secondaryIndex = 0) const;
    int getStride() const { return mStride; }
    // Whether every vertex colour (secondary index 0) in the `size` bytes at `bytes`, laid out in this format,
    // has alpha 1 as the back ends read it: always for colours of fewer than four components, at 255 for
    // four unsigned bytes, at 1.0 for four floats. False for any other colour type, and without a colour.
    bool hasOpaqueColors(const unsigned char* bytes, size_t size) const;

    // The back-end object of the renderer that realised the format; null until then.
    QxGraphicsObject* getRealised() const { return mRealised; }

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealised = nullptr;
    int mAttributeCount = 0;
    Attribute mAttributes[mscMaxAttributes];
    int mStride = 0;
};
