/*
 * Stores an array of formatted elements as its format text, two counts and its data. Binary bodies
 * copy memory as it lies, while XML bodies list typed components found by walking the vertex
 * format. Writing and reading share that walk, which keeps their component order the same. As with
 * the plain byte array, reading first stages the data in an array held by the node, and
 * readProperties then passes it to the target; sizes, allocation and ownership go through the byte
 * array serializer's helpers.
 */
#include "archive/QxFormatedArraySerializer.h"

#include "archive/QxByteArraySerializer.h"
#include "Renderer/QxVertexFormat.h"
#include "archive/QxArchiveElement.h"
#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveReadContext.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveWriter.h"
#include "archive/QxFormatedArray.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Calls visit(componentAddress, typeCode) for every component of every element that lies inside the
// buffer, element after element (lineEnd() after each), in the order of the format's attributes.
template <class Visit, class LineEnd>
void forEachComponent(const std::string& formatText, int32_t nbElements, int64_t size, unsigned char* data,
                      Visit visit, LineEnd lineEnd)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(formatText));
    for (int32_t i = 0; i < nbElements; ++i) {
        // Without a format no component is visited, but lineEnd still runs once per element.
        if (format) {
            // Elements are spaced by the format's stride, not by the stored element size, so the
            // two can disagree; the bounds test below covers that case.
            const int64_t element = int64_t(i) * format->getStride();
            for (int a = 0; a < format->getAttributeCount(); ++a) {
                const QxVertexFormat::Attribute& attribute = format->getAttribute(a);
                const int code = attribute.mType;
                if (code < 1 || code > 12)
                    continue;
                // Codes come in groups of four, with one to four components each: code 7 gives 6 %
                // 4 + 1 = 3, code 9 gives 1 and code 12 gives 4.
                const int count = (code - 1) % 4 + 1;
                const int componentSize = QxVertexFormat::getTypeSize(code) / count;
                for (int c = 0; c < count; ++c) {
                    const int64_t offset = element + attribute.mOffset + int64_t(c) * componentSize;
                    // Three elements of 12 bytes make 36 bytes. With a stride of 16, element 2
                    // starts at 32: its component at offset 0 ends at 36 and is visited, the one
                    // at offset 4 would end at 40 and is skipped.
                    if (offset >= 0 && offset + componentSize <= size)
                        visit(data + offset, code);
                }
            }
        }
        lineEnd();
    }
}

} // namespace

QxFormatedArraySerializer::QxFormatedArraySerializer(const std::string& name)
    : QxClassSerializer(name, "QxFormatedArray", 1)
{}

QxFormatedArraySerializer::~QxFormatedArraySerializer() = default;

uint32_t QxFormatedArraySerializer::getContentSize() const
{
    // The binary body is the whole buffer, including bytes that no attribute covers, so the full
    // size is counted.
    const int64_t size = mArray ? std::max<int64_t>(mArray->getSize(), 0) : 0;
    return QxClassSerializer::getContentSize() + static_cast<uint32_t>(size);
}

void QxFormatedArraySerializer::writeToStream(QxArchiveWriter& writer) const
{
    QxClassSerializer::writeToStream(writer);
    const int64_t size = mArray ? mArray->getSize() : 0;
    if (size <= 0)
        return;
    QxArchiveOutputStream& stream = *writer.getStream();
    if (stream.isBinary()) {
        QxByteArraySerializer::writeRawData(stream, mArray->getData(), size);
        return;
    }
    stream.writeElement({"Data", true});
    stream.beginTextBlock();
    stream.writeLineEnd();
    if (unsigned char* data = mArray->getData()) {
        forEachComponent(
            mArray->getFormat(), mArray->getNbElements(), size, data,
            [&stream](const unsigned char* component, int code) {
                // Codes 1 to 4 are unsigned chars, 5 to 8 shorts and 9 to 12 floats. The reading
                // visitor below must split them the same way.
                if (code <= 4) {
                    stream.writeUChar(*component);
                } else if (code <= 8) {
                    short value;
                    // The component is an address inside a byte buffer and may be unaligned for a
                    // short, so it is copied rather than read through a cast pointer.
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
    stream.endTextBlock();
    stream.writeElement({std::string(), false});
}

void QxFormatedArraySerializer::readFromStream(QxArchiveReader& reader)
{
    QxClassSerializer::readFromStream(reader);
    QxArchiveInputStream& stream = *reader.getStream();
    // The order is that of writeProperties: format, element count, element size.
    const auto* format = QxArchiveValue<std::string>::cast(getChild(0));
    const auto* nbElements = QxArchiveValue<int32_t>::cast(getChild(1));
    const auto* elementSize = QxArchiveValue<int32_t>::cast(getChild(2));
    if (stream.hasError() || !format || !nbElements || !elementSize)
        return;
    const int64_t size = QxByteArraySerializer::checkedSize(nbElements->getValue(), elementSize->getValue());
    if (size <= 0)
        return;
    // The block starts zero-filled. XML carries only the visited components, so padding between
    // attributes comes back as zeros whatever it held when written.
    std::unique_ptr<unsigned char[]> data(QxByteArraySerializer::allocateChecked(stream, size));
    if (!data)
        return;
    if (stream.isBinary()) {
        stream.readRaw(data.get(), static_cast<size_t>(size));
    } else {
        QxArchiveElement element;
        if (!stream.readElement(element))
            return;
        if (element.mTypeName != "Data") {
            stream.setError(QxArchiveError::eMalformed);
            return;
        }
        stream.beginTextBlock();
        forEachComponent(
            format->getValue(), nbElements->getValue(), size, data.get(),
            [&stream](unsigned char* component, int code) {
                if (code <= 4) {
                    stream.readUChar(*component);
                } else if (code <= 8) {
                    // Starting at 0 means that a failed read still copies a defined value; the
                    // walk itself does not stop on an error, and the check after it discards the
                    // block.
                    short value = 0;
                    stream.readShort(value);
                    std::memcpy(component, &value, sizeof value);
                } else {
                    float value = 0;
                    stream.readFloat(value);
                    std::memcpy(component, &value, sizeof value);
                }
            },
            [] {});
        // Line ends need no handling while reading, since the format and the count alone decide
        // how many values follow.
        stream.endTextBlock();
        QxArchiveElement end{std::string(), false};
        stream.readElement(end);
    }
    if (!stream.hasError()) {
        // release() passes the block to the new array, which owns it until handOver gives it to
        // the target.
        mArray = new QxFormatedArray(format->getValue(), nbElements->getValue(), elementSize->getValue(),
                                     data.release(), true);
        mStaged = true;
    }
}

void QxFormatedArraySerializer::writeProperties(QxObject* object, QxArchiveWriteContext&)
{
    mArray = static_cast<QxFormatedArray*>(object);
    // These bytes belong to the array being written, so a later handOver must copy them rather
    // than take them.
    mStaged = false;
    addValue("format", mArray->getFormat());
    addValue("nbElements", mArray->getNbElements());
    addValue("elementSize", mArray->getElementSize());
}

bool QxFormatedArraySerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* array = static_cast<QxFormatedArray*>(object);
    std::string format;
    int32_t nbElements = 0;
    int32_t elementSize = 0;
    if (!context.readValue(format))
        return false;
    // The format is set as soon as it is read, so a false return further down leaves the target
    // with the new format.
    array->setFormat(format);
    if (!context.readValue(nbElements))
        return false;
    if (!context.readValue(elementSize))
        return false;
    const int64_t size = QxByteArraySerializer::checkedSize(nbElements, elementSize);
    if (size < 0)
        return false;
    // An empty array has nothing staged, so handOver would fail; it is skipped and just the counts
    // are set.
    if (size > 0) {
        if (!QxByteArraySerializer::handOver(mArray.get(), mStaged, size, *array))
            return false;
    }
    // The counts are set once the bytes have arrived, so a failed handOver does not announce
    // elements that the target never received.
    array->setNbElements(nbElements);
    array->setElementSize(elementSize);
    return true;
}
