/*
 * Adds a format text to the byte array's archive node and uses it to write the XML body as numbers
 * instead of hexadecimal bytes. The format is the node's first child, ahead of the counts, and
 * must be present before the body is read. Writing and reading text both walk the bytes through
 * forEachComponent, so they meet the same components in the same order. Binary bodies, staging and
 * the hand-over are left to the base class.
 */
#include "bytearrays/QxFormatedArraySerializer.h"

#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveOutputStream.h"
#include "bytearrays/QxElementLayout.h"
#include "bytearrays/QxFormatedArray.h"
#include "serializers/QxArchiveReadContext.h"

#include <cstring>

namespace {

// Calls visit(componentAddress, typeCode) for every component of every element that lies inside the
// buffer, element after element (lineEnd() after each), in the order of the format's attributes. A
// malformed format has no attributes: its elements are empty lines.
template <class Byte, class Visit, class LineEnd>
void forEachComponent(const std::string& formatText, int32_t nbElements, int64_t size, Byte* data, Visit visit,
                      LineEnd lineEnd)
{
    QxElementLayout layout;
    layout.parse(formatText);
    for (int32_t i = 0; i < nbElements; ++i) {
        // Elements are spaced by the stride of the format, not by the array's stored element size.
        const int64_t element = int64_t(i) * layout.getStride();
        for (int a = 0; a < layout.getAttributeCount(); ++a) {
            const QxElementLayout::Attribute& attribute = layout.getAttribute(a);
            const int code = attribute.mType;
            const int count = QxElementLayout::getComponentCount(code);
            // Codes from a parsed layout lie in 1..12, so the count is never 0. Code 7, three
            // 16-bit values, gives 6 / 3 = 2 bytes.
            const int componentSize = QxElementLayout::getTypeSize(code) / count;
            for (int c = 0; c < count; ++c) {
                const int64_t offset = element + attribute.mOffset + int64_t(c) * componentSize;
                // A component must fit completely. With stride 12 and 20 bytes, the second
                // element's components at 12 and 16 are visited, and the one at 20 is skipped.
                if (offset >= 0 && offset + componentSize <= size)
                    visit(data + offset, code);
            }
        }
        lineEnd();
    }
}

} // namespace

QxFormatedArraySerializer::QxFormatedArraySerializer(const std::string& name)
    : QxByteArraySerializer(name, "QxFormatedArray", 1)
{}

QxFormatedArraySerializer::~QxFormatedArraySerializer() = default;

std::string QxFormatedArraySerializer::getFormatValue() const
{
    const auto* format = QxArchiveValue<std::string>::cast(getChild(0));
    return format ? format->getValue() : std::string();
}

void QxFormatedArraySerializer::writeLeadingProperties(QxByteArray& array)
{
    addValue("format", static_cast<QxFormatedArray&>(array).getFormat());
}

bool QxFormatedArraySerializer::readLeadingProperties(QxByteArray& array, QxArchiveReadContext& context)
{
    // Read into a local first, so a missing or mistyped value leaves the array's format alone.
    std::string format;
    if (!context.readValue(format))
        return false;
    static_cast<QxFormatedArray&>(array).setFormat(format);
    return true;
}

bool QxFormatedArraySerializer::hasLeadingValues() const
{
    // The base class checks this before it reads a body, so readText and makeStagedArray run with
    // a format value at hand.
    return QxArchiveValue<std::string>::cast(getChild(0)) != nullptr;
}

void QxFormatedArraySerializer::writeText(QxArchiveOutputStream& stream, const QxByteArray& array,
                                          int64_t size) const
{
    // Without bytes the element stays empty.
    const unsigned char* data = array.getData();
    if (!data)
        return;
    forEachComponent(
        static_cast<const QxFormatedArray&>(array).getFormat(), array.getNbElements(), size, data,
        [&stream](const unsigned char* component, int code) {
            // Codes 1-4 are bytes, 5-8 are 16-bit values and the rest are floats; readText must
            // split them in the same way.
            if (code <= 4) {
                stream.writeUChar(*component);
            } else if (code <= 8) {
                short value;
                // Copied bytewise because packing can leave a value unaligned: in "C3bP3f" the
                // first float starts at offset 3.
                std::memcpy(&value, component, sizeof value);
                stream.writeShort(value);
            } else {
                float value;
                std::memcpy(&value, component, sizeof value);
                stream.writeFloat(value);
            }
        },
        [&stream] { stream.writeLineEnd(); });
}

void QxFormatedArraySerializer::readText(QxArchiveInputStream& stream, int32_t nbElements, unsigned char* data,
                                         int64_t size) const
{
    // The line-end callback does nothing: values are requested one after another, and the format
    // alone decides which component each belongs to.
    forEachComponent(
        getFormatValue(), nbElements, size, data,
        [&stream](unsigned char* component, int code) {
            if (code <= 4) {
                stream.readUChar(*component);
            } else if (code <= 8) {
                short value = 0;
                stream.readShort(value);
                std::memcpy(component, &value, sizeof value);
            } else {
                // Starts at 0 so that the copy below has a defined value even if the read stores
                // none.
                float value = 0;
                stream.readFloat(value);
                std::memcpy(component, &value, sizeof value);
            }
        },
        [] {});
}

QxByteArray* QxFormatedArraySerializer::makeStagedArray(int32_t nbElements, int32_t elementSize,
                                                        unsigned char* data) const
{
    // The format given here stays with the staging array. The hand-over moves only bytes, and the
    // target gets its format through readLeadingProperties.
    return new QxFormatedArray(getFormatValue(), nbElements, elementSize, data, true);
}
