/*
 * Stores a byte array as two counts followed by its bytes, and restores it in two steps. When
 * writing, writeProperties records the array and its counts, and writeToStream later emits the
 * bytes from that same array. When reading, readFromStream stages the bytes in an array of its
 * own, and readProperties then hands them to the target object. The two directions share mArray,
 * and mStaged tells whose bytes it holds. The static helpers for sizes, raw bytes and ownership
 * also serve the formatted array.
 */
#include "archive/QxByteArraySerializer.h"

#include "archive/QxByteArray.h"
#include "archive/QxArchiveElement.h"
#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveReadContext.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveWriter.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// One or two hexadecimal digits, either case.
bool parseHexByte(const std::string& token, unsigned char& value)
{
    if (token.empty() || token.size() > 2)
        return false;
    unsigned result = 0;
    for (char c : token) {
        // The search range ends at 16 digits, so the string's closing zero cannot match as a
        // digit.
        const char* digit = std::find(kHexDigits, kHexDigits + 16, static_cast<char>(std::toupper(c)));
        if (digit == kHexDigits + 16)
            return false;
        // "1f" gives 1, then 1 * 16 + 15 = 31; a single "A" gives 10.
        result = result * 16 + static_cast<unsigned>(digit - kHexDigits);
    }
    value = static_cast<unsigned char>(result);
    return true;
}

} // namespace

QxByteArraySerializer::QxByteArraySerializer(const std::string& name) : QxClassSerializer(name, "QxByteArray", 1)
{}

QxByteArraySerializer::~QxByteArraySerializer() = default;

int64_t QxByteArraySerializer::checkedSize(int32_t nbElements, int32_t elementSize)
{
    if (nbElements < 0 || elementSize < 0)
        return -1;
    // Widening before the multiplication keeps the product exact: 50000 * 50000 is 2500000000,
    // which exceeds the 32-bit limit and gives -1 instead of a wrapped value.
    const int64_t size = int64_t(nbElements) * elementSize;
    return size > std::numeric_limits<int32_t>::max() ? -1 : size;
}

void QxByteArraySerializer::writeRawData(QxArchiveOutputStream& stream, const unsigned char* data, int64_t size)
{
    if (size <= 0)
        return;
    if (data) {
        stream.writeRaw(data, static_cast<size_t>(size));
        return;
    }
    const unsigned char zeros[256] = {};
    // A size of 600 is written as blocks of 256, 256 and 88 zeros.
    for (int64_t left = size; left > 0; left -= 256)
        stream.writeRaw(zeros, static_cast<size_t>(std::min<int64_t>(left, 256)));
}

unsigned char* QxByteArraySerializer::allocateChecked(QxArchiveInputStream& stream, int64_t size)
{
    // The stream is asked before memory is allocated, so a huge count in a short archive does not
    // cause a huge allocation.
    if (size <= 0 || !stream.canRead(static_cast<uint64_t>(size)))
        return nullptr;
    return new unsigned char[static_cast<size_t>(size)]();
}

uint32_t QxByteArraySerializer::getContentSize() const
{
    const int64_t size = mArray ? std::max<int64_t>(mArray->getSize(), 0) : 0;
    // Must equal what writeToStream emits in binary form. An array with a size but null data
    // counts in full, because writeRawData writes zeros for it.
    return QxClassSerializer::getContentSize() + static_cast<uint32_t>(size);
}

void QxByteArraySerializer::writeToStream(QxArchiveWriter& writer) const
{
    QxClassSerializer::writeToStream(writer);
    const int64_t size = mArray ? mArray->getSize() : 0;
    if (size <= 0)
        return;
    QxArchiveOutputStream& stream = *writer.getStream();
    if (stream.isBinary()) {
        writeRawData(stream, mArray->getData(), size);
        return;
    }
    const unsigned char* data = mArray->getData();
    stream.writeElement({"Data", true});
    stream.beginTextBlock();
    stream.writeLineEnd();
    for (int64_t i = 0; i < size; ++i) {
        // Breaks the line before bytes 8, 16 and so on, giving eight bytes per line.
        if (i > 0 && i % 8 == 0)
            stream.writeLineEnd();
        const unsigned char byte = data ? data[i] : 0;
        // The high half comes first: 31 is written as "1F".
        stream.writeString(std::string{kHexDigits[byte >> 4], kHexDigits[byte & 15]});
    }
    stream.writeLineEnd();
    stream.endTextBlock();
    stream.writeElement({std::string(), false});
}

void QxByteArraySerializer::readFromStream(QxArchiveReader& reader)
{
    QxClassSerializer::readFromStream(reader);
    QxArchiveInputStream& stream = *reader.getStream();
    // The child positions follow the order of the addValue calls in writeProperties; a change
    // there must be made here too.
    const auto* nbElements = QxArchiveValue<int32_t>::cast(getChild(0));
    const auto* elementSize = QxArchiveValue<int32_t>::cast(getChild(1));
    if (stream.hasError() || !nbElements || !elementSize)
        return;
    const int64_t size = checkedSize(nbElements->getValue(), elementSize->getValue());
    if (size <= 0)
        return;
    // Holds the block until release() below, so an early return or a failed read frees it.
    std::unique_ptr<unsigned char[]> data(allocateChecked(stream, size));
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
        std::string token;
        // The announced size sets the number of tokens, not the line layout, and the first bad
        // token ends the loop.
        for (int64_t i = 0; i < size && !stream.hasError(); ++i) {
            stream.readString(token);
            if (!stream.hasError() && !parseHexByte(token, data[i]))
                stream.setError(QxArchiveError::eMalformed);
        }
        stream.endTextBlock();
        QxArchiveElement end{std::string(), false};
        stream.readElement(end);
    }
    // After an error mArray is not replaced, so a partly read block never reaches a target object.
    if (!stream.hasError()) {
        mArray = new QxByteArray(nbElements->getValue(), elementSize->getValue(), data.release(), true);
        mStaged = true;
    }
}

bool QxByteArraySerializer::handOver(QxByteArray* source, bool staged, int64_t size, QxByteArray& target)
{
    // The bytes were staged when the node was read; without them there is nothing to hand over.
    if (!source || source->getSize() != size || !source->getData())
        return false;
    if (staged) {
        target.setData(source->getData(), true);
        // The target owns the block from here on; without this the source would free it as well.
        source->releaseOwnership();
        return true;
    }
    // A tree that was written and never serialized still points at the source array's own bytes.
    auto* copy = new unsigned char[static_cast<size_t>(size)];
    std::copy_n(source->getData(), static_cast<size_t>(size), copy);
    target.setData(copy, true);
    return true;
}

void QxByteArraySerializer::writeProperties(QxObject* object, QxArchiveWriteContext&)
{
    mArray = static_cast<QxByteArray*>(object);
    mStaged = false;
    addValue("nbElements", mArray->getNbElements());
    addValue("elementSize", mArray->getElementSize());
}

bool QxByteArraySerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* array = static_cast<QxByteArray*>(object);
    int32_t nbElements = 0;
    int32_t elementSize = 0;
    if (!context.readValue(nbElements) || !context.readValue(elementSize))
        return false;
    const int64_t size = checkedSize(nbElements, elementSize);
    if (size < 0)
        return false;
    // For zero bytes readFromStream stages no array and handOver would return false, so an empty
    // array takes just its counts.
    if (size > 0) {
        if (!handOver(mArray.get(), mStaged, size, *array))
            return false;
    }
    array->setNbElements(nbElements);
    array->setElementSize(elementSize);
    return true;
}
