/*
 * Describes how the attributes of an interleaved vertex are packed. fromString and create both
 * gather attributes in a local array, giving each the running offset, and allocate the format only
 * once the whole input has passed, so a rejected input leaves nothing to release. The final offset
 * becomes the stride. toString turns a layout back into the text that fromString reads.
 */
#include "Renderer/QxVertexFormat.h"

#include "Renderer/QxGraphicsObject.h"
#include "Renderer/QxRenderer.h"

#include <cstdarg>

namespace {

// Bytes per type code: 1 to 4 are one to four bytes, 5 to 8 the same counts of two-byte
// components, 9 to 12 of four-byte floats. Code 11, three floats, gives 12.
const int kTypeSizes[13] = {0, 1, 2, 3, 4, 2, 4, 6, 8, 4, 8, 12, 16};

const char* semanticToken(int semantic)
{
    // Indexed by semantic code, so the order has to follow the semantic constants.
    static const char* const tokens[10] = {nullptr, "P", "N", "T0", "T1", "T2", "T3", "C", "St", "Sb"};
    return semantic >= 1 && semantic <= 9 ? tokens[semantic] : nullptr;
}

} // namespace

QxVertexFormat::QxVertexFormat(int count)
    : mAttributeCount(count < 0                  ? 0
                      : count > mscMaxAttributes ? mscMaxAttributes
                                                 : count)
{}

QxVertexFormat::~QxVertexFormat()
{
    // The renderer of the realised object is told to unbind this format while it still exists, so
    // that renderer must outlive the format.
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}

int QxVertexFormat::getTypeSize(int typeCode)
{
    return typeCode >= 0 && typeCode <= 12 ? kTypeSizes[typeCode] : 0;
}

QxVertexFormat* QxVertexFormat::fromString(const std::string& text)
{
    Attribute attributes[mscMaxAttributes];
    int count = 0;
    int offset = 0;
    size_t pos = 0;
    const size_t length = text.size();
    // Each round reads a token, a count digit and a type letter. "P3fN3fT02f" gives type 11 at
    // offset 0, type 11 at 12 and type 10 at 24, with stride 32. An empty text skips the loop and
    // yields a format without attributes, not null.
    while (pos < length) {
        // Rejected rather than guessed: more than eight attributes, and token characters, count digits
        // or texture sets outside what the layout can describe.
        if (count == mscMaxAttributes)
            return nullptr;
        int semantic = 0;
        size_t tokenLength = 1;
        switch (text[pos]) {
        case 'P':
            semantic = ePosition;
            break;
        case 'N':
            semantic = eNormal;
            break;
        case 'C':
            semantic = eColor;
            break;
        case 'T':
            if (pos + 1 >= length || text[pos + 1] < '0' || text[pos + 1] > '3')
                return nullptr;
            // Relies on the four texture coordinate semantics having consecutive codes.
            semantic = eTexCoord0 + (text[pos + 1] - '0');
            tokenLength = 2;
            break;
        case 'S':
            if (pos + 1 >= length)
                return nullptr;
            if (text[pos + 1] == 't')
                semantic = eTangent;
            else if (text[pos + 1] == 'b')
                semantic = eBitangent;
            else if (text[pos + 1] == 'n')
                semantic = eNormal;
            else
                return nullptr;
            tokenLength = 2;
            break;
        default:
            return nullptr;
        }
        pos += tokenLength;
        // Both the digit and the type letter must still be there, hence the check one past pos.
        if (pos + 1 >= length)
            return nullptr;
        const char digit = text[pos];
        if (digit < '1' || digit > '4')
            return nullptr;
        const int components = digit - '0';
        int type = 0;
        switch (text[pos + 1]) {
        case 'b':
            type = components;
            break;
        case 's':
            type = components + 4;
            break;
        case 'f':
            type = components + 8;
            break;
        default:
            return nullptr;
        }
        pos += 2;
        attributes[count++] = Attribute{type, offset, semantic, 0};
        offset += kTypeSizes[type];
    }
    auto* format = new QxVertexFormat(count);
    for (int i = 0; i < count; ++i)
        format->mAttributes[i] = attributes[i];
    format->mStride = offset;
    return format;
}

QxVertexFormat* QxVertexFormat::create(int count, ...)
{
    if (count < 0 || count > mscMaxAttributes)
        return nullptr;
    Attribute attributes[mscMaxAttributes];
    int offset = 0;
    va_list args;
    va_start(args, count);
    bool valid = true;
    // The caller passes count triples of ints: semantic, type, index. A bad type is only noted, so
    // the loop runs on to va_end; getTypeSize gives 0 for it, where reading the table directly
    // would go out of bounds. Type 0 is accepted and takes no space.
    for (int i = 0; i < count; ++i) {
        const int semantic = va_arg(args, int);
        const int type = va_arg(args, int);
        const int index = va_arg(args, int);
        if (type < 0 || type > 12)
            valid = false;
        attributes[i] = Attribute{type, offset, semantic, index};
        offset += getTypeSize(type);
    }
    va_end(args);
    if (!valid)
        return nullptr;
    auto* format = new QxVertexFormat(count);
    for (int i = 0; i < count; ++i)
        format->mAttributes[i] = attributes[i];
    format->mStride = offset;
    return format;
}

void QxVertexFormat::setAttribute(int index, int offset, int semantic, int type, int secondaryIndex)
{
    if (index < 0 || index >= mAttributeCount)
        return;
    // The offset is taken as given, and the stride is not recomputed.
    mAttributes[index] = Attribute{type, offset, semantic, secondaryIndex};
}

std::string QxVertexFormat::toString() const
{
    static const char kTypeLetters[3] = {'b', 's', 'f'};
    std::string text;
    for (int i = 0; i < mAttributeCount; ++i) {
        const Attribute& a = mAttributes[i];
        const char* token = semanticToken(a.mSemantic);
        // One attribute that the text form cannot express empties the whole result, which then
        // looks the same as that of a format without attributes.
        if (!token || a.mType < 1 || a.mType > 12)
            return std::string();
        text += token;
        // Undoes the type code: for 11, 10 % 4 + 1 gives the digit 3 and 10 / 4 gives index 2, the
        // letter f. Offsets and secondary indices are not written.
        text += char('0' + (a.mType - 1) % 4 + 1);
        text += kTypeLetters[(a.mType - 1) / 4];
    }
    return text;
}

const QxVertexFormat::Attribute* QxVertexFormat::findAttribute(int semantic, int secondaryIndex) const
{
    for (int i = 0; i < mAttributeCount; ++i)
        if (mAttributes[i].mSemantic == semantic && mAttributes[i].mIndex == secondaryIndex)
            return &mAttributes[i];
    return nullptr;
}
