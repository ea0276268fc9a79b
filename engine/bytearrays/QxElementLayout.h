#pragma once

#include <string>

// The layout of one element of a formatted array, read from its format text such as "P3fN3fT02f": per
// attribute a semantic token ("P", "N" or "Sn", "T0".."T3", "C", "St", "Sb"), a component count digit (1-4)
// and a type letter ("b" unsigned byte, "s" 16-bit, "f" float). Attributes are packed without gaps in the
// order given, at most eight of them. This is the one reader and writer of that text; vertex formats are
// built from it.
//
// Type codes: the component count for unsigned bytes (1-4), count + 4 for 16-bit values (5-8), count + 8 for
// floats (9-12); 0 is no type.
class QxElementLayout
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

    struct Attribute
    {
        int mType = 0;
        int mOffset = 0;
        int mSemantic = eNone;
    };

    // No attributes, stride 0.
    QxElementLayout() = default;

    // Replaces the layout with the one the text describes. False for a malformed text (an unknown token,
    // a count outside 1-4, an unknown type letter, a truncated attribute, more than eight attributes): the
    // layout is then empty. The empty text is a valid layout without attributes.
    bool parse(const std::string& text);

    int getAttributeCount() const { return mAttributeCount; }
    // `index` below getAttributeCount().
    const Attribute& getAttribute(int index) const;
    // Bytes of one element.
    int getStride() const { return mStride; }

    // Bytes of one attribute of a type code; 0 for codes outside 0..12.
    static int getTypeSize(int typeCode);
    // Components of a type code (1-4); 0 for codes outside 1..12.
    static int getComponentCount(int typeCode);
    // Appends the text of one attribute; false, with `text` unchanged, when the semantic or the type code has
    // no token.
    static bool appendAttribute(std::string& text, int semantic, int typeCode);

private:
    int mAttributeCount = 0;
    Attribute mAttributes[mscMaxAttributes];
    int mStride = 0;
};
