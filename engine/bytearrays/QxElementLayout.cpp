/*
 * Translates between element format text and a packed attribute layout. parse alternates
 * readSemantic and readType over one shared position, giving each attribute the stride reached so
 * far as its offset. Type codes combine a component count with one of three kinds, and the size
 * table and the static helpers all depend on that numbering.
 */
#include "bytearrays/QxElementLayout.h"

#include <cassert>

namespace {

// Indexed by type code, in groups of four for each kind after the unused 0. Code 11, three floats,
// takes 12 bytes.
constexpr int kTypeSizes[13] = {0, 1, 2, 3, 4, 2, 4, 6, 8, 4, 8, 12, 16};
constexpr char kTypeLetters[3] = {'b', 's', 'f'};

const char* semanticToken(int semantic)
{
    static const char* const tokens[10] = {nullptr, "P", "N", "T0", "T1", "T2", "T3", "C", "St", "Sb"};
    return semantic >= 1 && semantic <= 9 ? tokens[semantic] : nullptr;
}

// The semantic token at `pos`, advancing past it; eNone when there is none.
int readSemantic(const std::string& text, size_t& pos)
{
    const size_t length = text.size();
    const char next = pos + 1 < length ? text[pos + 1] : '\0';
    int semantic = QxElementLayout::eNone;
    size_t tokenLength = 1;
    switch (text[pos]) {
    case 'P':
        semantic = QxElementLayout::ePosition;
        break;
    case 'N':
        semantic = QxElementLayout::eNormal;
        break;
    case 'C':
        semantic = QxElementLayout::eColor;
        break;
    case 'T':
        // The set digit is added to the first texture code: "T2" gives 3 + 2 = 5, eTexCoord2.
        if (next >= '0' && next <= '3')
            semantic = QxElementLayout::eTexCoord0 + (next - '0');
        tokenLength = 2;
        break;
    case 'S':
        if (next == 't')
            semantic = QxElementLayout::eTangent;
        else if (next == 'b')
            semantic = QxElementLayout::eBitangent;
        else if (next == 'n')
            semantic = QxElementLayout::eNormal;
        // Both characters are consumed even when the second is unknown or absent. The position may
        // then pass the end, but the result is eNone and parse stops.
        tokenLength = 2;
        break;
    default:
        break;
    }
    pos += tokenLength;
    return semantic;
}

// The count digit and type letter at `pos`, advancing past them; 0 when they are not both there and valid.
int readType(const std::string& text, size_t& pos)
{
    if (pos + 1 >= text.size())
        return 0;
    const char digit = text[pos];
    const char letter = text[pos + 1];
    pos += 2;
    if (digit < '1' || digit > '4')
        return 0;
    const int components = digit - '0';
    // The kind's index moves the count to its group: "3f" gives 3 + 4 * 2 = 11.
    for (int kind = 0; kind < 3; ++kind)
        if (letter == kTypeLetters[kind])
            return components + 4 * kind;
    return 0;
}

} // namespace

bool QxElementLayout::parse(const std::string& text)
{
    *this = QxElementLayout();
    // Built aside and copied at the end, so a text that fails at its third attribute leaves
    // nothing of the first two.
    QxElementLayout parsed;
    size_t pos = 0;
    while (pos < text.size()) {
        // Rejected rather than guessed: more than eight attributes, and token characters, count digits or
        // texture sets outside what the layout can describe.
        if (parsed.mAttributeCount == mscMaxAttributes)
            return false;
        const int semantic = readSemantic(text, pos);
        if (semantic == eNone)
            return false;
        const int type = readType(text, pos);
        if (type == 0)
            return false;
        // The offset is the stride before this attribute is added: "P3fN3fT02f" gives offsets 0,
        // 12 and 24 and a final stride of 32.
        parsed.mAttributes[parsed.mAttributeCount++] = Attribute{type, parsed.mStride, semantic};
        parsed.mStride += kTypeSizes[type];
    }
    *this = parsed;
    return true;
}

const QxElementLayout::Attribute& QxElementLayout::getAttribute(int index) const
{
    assert(index >= 0 && index < mAttributeCount);
    return mAttributes[index];
}

int QxElementLayout::getTypeSize(int typeCode)
{
    return typeCode >= 0 && typeCode <= 12 ? kTypeSizes[typeCode] : 0;
}

int QxElementLayout::getComponentCount(int typeCode)
{
    // Undoes the grouping by four: code 11 gives 10 % 4 + 1 = 3, and code 8 gives 7 % 4 + 1 = 4.
    return typeCode >= 1 && typeCode <= 12 ? (typeCode - 1) % 4 + 1 : 0;
}

bool QxElementLayout::appendAttribute(std::string& text, int semantic, int typeCode)
{
    const char* token = semanticToken(semantic);
    if (!token || typeCode < 1 || typeCode > 12)
        return false;
    text += token;
    text += char('0' + getComponentCount(typeCode));
    text += kTypeLetters[(typeCode - 1) / 4];
    return true;
}
