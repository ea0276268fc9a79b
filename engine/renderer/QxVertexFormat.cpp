/*
 * Builds vertex layouts from text or from integer triples and answers queries on them. Both
 * factories validate their input before they allocate a format, then fill its attributes and
 * stride directly. Type sizes, parsing and text tokens come from QxElementLayout, so the
 * assertions below pin its semantic numbers to this enum. A realised format unbinds itself from
 * its renderer when destroyed.
 */
#include "renderer/QxVertexFormat.h"

#include "bytearrays/QxElementLayout.h"
#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

// The format text and the type sizes are the archive's element layout; the semantics must mean the same.
static_assert(QxVertexFormat::eNone == int(QxElementLayout::eNone) &&
              QxVertexFormat::ePosition == int(QxElementLayout::ePosition) &&
              QxVertexFormat::eNormal == int(QxElementLayout::eNormal) &&
              QxVertexFormat::eTexCoord0 == int(QxElementLayout::eTexCoord0) &&
              QxVertexFormat::eTexCoord1 == int(QxElementLayout::eTexCoord1) &&
              QxVertexFormat::eTexCoord2 == int(QxElementLayout::eTexCoord2) &&
              QxVertexFormat::eTexCoord3 == int(QxElementLayout::eTexCoord3) &&
              QxVertexFormat::eColor == int(QxElementLayout::eColor) &&
              QxVertexFormat::eTangent == int(QxElementLayout::eTangent) &&
              QxVertexFormat::eBitangent == int(QxElementLayout::eBitangent));
// fromString copies the parsed attributes into this class's fixed array, so both limits must
// agree.
static_assert(QxVertexFormat::mscMaxAttributes == QxElementLayout::mscMaxAttributes);

QxVertexFormat::QxVertexFormat(int count)
    : mAttributeCount(count < 0                  ? 0
                      : count > mscMaxAttributes ? mscMaxAttributes
                                                 : count)
{}

QxVertexFormat::~QxVertexFormat()
{
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}

int QxVertexFormat::getTypeSize(int typeCode)
{
    return QxElementLayout::getTypeSize(typeCode);
}

QxVertexFormat* QxVertexFormat::fromString(const std::string& text)
{
    QxElementLayout layout;
    if (!layout.parse(text))
        return nullptr;
    auto* format = new QxVertexFormat(layout.getAttributeCount());
    for (int i = 0; i < layout.getAttributeCount(); ++i) {
        const QxElementLayout::Attribute& attribute = layout.getAttribute(i);
        format->mAttributes[i] = Attribute{attribute.mType, attribute.mOffset, attribute.mSemantic, 0};
    }
    format->mStride = layout.getStride();
    return format;
}

QxVertexFormat* QxVertexFormat::create(int count, ...)
{
    if (count < 0 || count > mscMaxAttributes)
        return nullptr;
    // The triples are gathered here first, so a bad type code returns null with no format to free.
    Attribute attributes[mscMaxAttributes];
    int offset = 0;
    va_list args;
    va_start(args, count);
    bool valid = true;
    for (int i = 0; i < count; ++i) {
        const int semantic = va_arg(args, int);
        const int type = va_arg(args, int);
        const int index = va_arg(args, int);
        // The loop goes on after a bad code, so that va_end is reached on a single path.
        if (type < 0 || type > 12)
            valid = false;
        attributes[i] = Attribute{type, offset, semantic, index};
        // Offsets add up without padding: three floats (type 11, 12 bytes) followed by four
        // unsigned bytes (type 4) get offsets 0 and 12, and the stride becomes 16.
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
    mAttributes[index] = Attribute{type, offset, semantic, secondaryIndex};
}

std::string QxVertexFormat::toString() const
{
    std::string text;
    // One attribute without a token empties the whole result, so a partial layout is not returned.
    // Offsets and secondary indices are not part of the text.
    for (int i = 0; i < mAttributeCount; ++i)
        if (!QxElementLayout::appendAttribute(text, mAttributes[i].mSemantic, mAttributes[i].mType))
            return std::string();
    return text;
}

const QxVertexFormat::Attribute* QxVertexFormat::findAttribute(int semantic, int secondaryIndex) const
{
    for (int i = 0; i < mAttributeCount; ++i)
        if (mAttributes[i].mSemantic == semantic && mAttributes[i].mIndex == secondaryIndex)
            return &mAttributes[i];
    return nullptr;
}

bool QxVertexFormat::hasOpaqueColors(const unsigned char* bytes, size_t size) const
{
    const Attribute* color = findAttribute(eColor, 0);
    if (!color || color->mOffset < 0 || mStride <= 0)
        return false;
    const int type = color->mType;
    // Type 0 must be refused before the component count is computed: it would give (0 - 1) % 4 + 1
    // = 0 and pass as a colour without alpha. Type 11 gives 3.
    if (type <= 0 || type > 12)
        return false;
    // A missing alpha component reads 1.
    if ((type - 1) % 4 + 1 < 4)
        return true;
    // Types 4, 8 and 12 have four components; the 16-bit one, 8, is refused here.
    if (type != 4 && type != 12)
        return false;
    // For a colour at offset 12, alpha starts at byte 15 with unsigned bytes and at byte 24 with
    // floats.
    const int64_t alphaOffset = color->mOffset + (type == 4 ? 3 : 3 * static_cast<int64_t>(sizeof(float)));
    const int64_t alphaSize = type == 4 ? 1 : static_cast<int64_t>(sizeof(float));
    if (alphaOffset + alphaSize > mStride || (size > 0 && !bytes))
        return false;
    const unsigned char* at = bytes + alphaOffset;
    // end is the position just past the current alpha, so a last vertex cut off before its alpha
    // is not read. With stride 16, alpha at byte 15 and 40 bytes, end takes 16 and 32, then stops
    // at 48. When size is 0 nothing is read and the result is true.
    for (int64_t end = alphaOffset + alphaSize; end <= static_cast<int64_t>(size); end += mStride, at += mStride) {
        if (type == 4 && *at != 255)
            return false;
        if (type == 12) {
            // Copied out because the stride or offset may leave the float unaligned.
            float alpha = 0.0f;
            std::memcpy(&alpha, at, sizeof alpha);
            if (alpha != 1.0f)
                return false;
        }
    }
    return true;
}
