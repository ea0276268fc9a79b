/*
 * Moves a byte array to and from an archive node: the counts travel as child properties, the bytes
 * as the node's body. When writing, writeProperties records the counts and keeps the array, and
 * writeToStream later takes the bytes from it. When reading, readFromStream puts the bytes in a
 * staging array and readProperties passes them to the target object. Both directions share mArray,
 * and mStaged tells whether its bytes were read by this node or belong to the array being written.
 * Derived serializers plug in through the virtual hooks for leading properties, text and the
 * staging array.
 */
#include "bytearrays/QxByteArraySerializer.h"

#include "archive/QxArchiveElement.h"
#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveWriter.h"
#include "bytearrays/QxByteArray.h"
#include "serializers/QxArchiveReadContext.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// One or two hexadecimal digits, either case.
bool parseHexByte(const std::string& token, unsigned char& value)
{
    // A token of one digit is accepted as well, although writeText puts out two for each byte.
    if (token.empty() || token.size() > 2)
        return false;
    unsigned result = 0;
    for (char c : token) {
        const char* digit = std::find(kHexDigits, kHexDigits + 16, static_cast<char>(std::toupper(c)));
        if (digit == kHexDigits + 16)
            return false;
        // Each digit shifts the earlier one up by four bits: "7F" gives 7, then 7 * 16 + 15 = 127.
        result = result * 16 + static_cast<unsigned>(digit - kHexDigits);
    }
    value = static_cast<unsigned char>(result);
    return true;
}

// A byte count the stream can hold, or -1: negative counts and products beyond 2^31 - 1 give -1 (the counts
// are then rejected, like a property of the wrong type).
int64_t checkedSize(int32_t nbElements, int32_t elementSize)
{
    // Tested before multiplying, because two negative counts would give a positive product.
    if (nbElements < 0 || elementSize < 0)
        return -1;
    const int64_t size = int64_t(nbElements) * elementSize;
    return size > std::numeric_limits<int32_t>::max() ? -1 : size;
}

// Binary bodies: the bytes as they lie in memory; null data writes zeros.
void writeRawData(QxArchiveOutputStream& stream, const unsigned char* data, int64_t size)
{
    if (data) {
        stream.writeRaw(data, static_cast<size_t>(size));
        return;
    }
    const unsigned char zeros[256] = {};
    // Zeros go out in blocks of at most 256 bytes: a size of 600 is written as 256, 256 and 88.
    for (int64_t left = size; left > 0; left -= 256)
        stream.writeRaw(zeros, static_cast<size_t>(std::min<int64_t>(left, 256)));
}

// Gives `target` the `size` bytes of the array a node holds: taken over when the node read them (`staged`),
// copied when it is the array that was written. False when the node holds no such bytes.
bool handOver(QxByteArray* source, bool staged, int64_t size, QxByteArray& target)
{
    // The bytes were staged when the node was read; without them there is nothing to hand over.
    if (!source || source->getSize() != size || !source->getData())
        return false;
    // Staged bytes change owner without a copy. The target becomes responsible for delete[] and
    // the source gives that up, so the block is freed once.
    if (staged) {
        target.setData(source->getData(), true);
        source->releaseOwnership();
        return true;
    }
    // A tree that was written and never serialized still points at the source array's own bytes.
    auto* copy = new unsigned char[static_cast<size_t>(size)];
    std::copy_n(source->getData(), static_cast<size_t>(size), copy);
    target.setData(copy, true);
    return true;
}

} // namespace

QxByteArraySerializer::QxByteArraySerializer(const std::string& name)
    : QxByteArraySerializer(name, "QxByteArray", 0)
{}

QxByteArraySerializer::QxByteArraySerializer(const std::string& name, const std::string& className,
                                             int leadingProperties)
    : QxClassSerializer(name, className, 1), mLeadingProperties(leadingProperties)
{}

QxByteArraySerializer::~QxByteArraySerializer() = default;

uint32_t QxByteArraySerializer::getContentSize() const
{
    // Negative sizes count as 0, in line with writeToStream, which writes no body for them.
    const int64_t size = mArray ? std::max<int64_t>(mArray->getSize(), 0) : 0;
    return QxClassSerializer::getContentSize() + static_cast<uint32_t>(size);
}

void QxByteArraySerializer::writeToStream(QxArchiveWriter& writer) const
{
    // The properties go first, since a reader needs the counts to know how long the body is.
    QxClassSerializer::writeToStream(writer);
    const int64_t size = mArray ? mArray->getSize() : 0;
    if (size <= 0)
        return;
    QxArchiveOutputStream& stream = *writer.getStream();
    if (stream.isBinary()) {
        writeRawData(stream, mArray->getData(), size);
        return;
    }
    stream.writeElement({"Data", true});
    stream.beginTextBlock();
    stream.writeLineEnd();
    writeText(stream, *mArray, size);
    stream.endTextBlock();
    stream.writeElement({std::string(), false});
}

void QxByteArraySerializer::writeText(QxArchiveOutputStream& stream, const QxByteArray& array, int64_t size) const
{
    const unsigned char* data = array.getData();
    for (int64_t i = 0; i < size; ++i) {
        // Breaks the line before bytes 8, 16 and so on; the call after the loop ends the last
        // line. Twenty bytes give lines of 8, 8 and 4.
        if (i > 0 && i % 8 == 0)
            stream.writeLineEnd();
        const unsigned char byte = data ? data[i] : 0;
        stream.writeString(std::string{kHexDigits[byte >> 4], kHexDigits[byte & 15]});
    }
    stream.writeLineEnd();
}

void QxByteArraySerializer::readFromStream(QxArchiveReader& reader)
{
    // Must run first: it fills the children from which the counts are taken below.
    QxClassSerializer::readFromStream(reader);
    QxArchiveInputStream& stream = *reader.getStream();
    // The counts follow the class's own properties. With no leading property they are children 0
    // and 1; with one, such as a format, they are children 1 and 2.
    const auto* nbElements = QxArchiveValue<int32_t>::cast(getChild(mLeadingProperties));
    const auto* elementSize = QxArchiveValue<int32_t>::cast(getChild(mLeadingProperties + 1));
    if (stream.hasError() || !hasLeadingValues() || !nbElements || !elementSize)
        return;
    const int64_t size = checkedSize(nbElements->getValue(), elementSize->getValue());
    // A size of 0 has no body, matching the writer, and -1 marks counts that readProperties will
    // reject later.
    if (size <= 0)
        return;
    // If the body can't be read, nothing new is staged. On a fresh node mArray then stays null,
    // and handOver makes readProperties fail for a size above 0.
    if (unsigned char* data = readBody(stream, nbElements->getValue(), size)) {
        mArray = makeStagedArray(nbElements->getValue(), elementSize->getValue(), data);
        mStaged = true;
    }
}

unsigned char* QxByteArraySerializer::readBody(QxArchiveInputStream& stream, int32_t nbElements,
                                               int64_t size) const
{
    // Allocated only once the stream has shown it can hold that many bytes.
    if (!stream.canRead(static_cast<uint64_t>(size)))
        return nullptr;
    // The trailing parentheses zero the block, which readText relies on for bytes that it doesn't
    // fill. The smart pointer frees the block on the early returns below.
    std::unique_ptr<unsigned char[]> data(new unsigned char[static_cast<size_t>(size)]());
    if (stream.isBinary()) {
        stream.readRaw(data.get(), static_cast<size_t>(size));
    } else {
        QxArchiveElement element;
        if (!stream.readElement(element))
            return nullptr;
        if (element.mTypeName != "Data") {
            stream.setError(QxArchiveError::eMalformed);
            return nullptr;
        }
        stream.beginTextBlock();
        readText(stream, nbElements, data.get(), size);
        stream.endTextBlock();
        QxArchiveElement end{std::string(), false};
        stream.readElement(end);
    }
    // Ownership leaves the smart pointer only on success; the caller passes the block on to the
    // staging array.
    return stream.hasError() ? nullptr : data.release();
}

void QxByteArraySerializer::readText(QxArchiveInputStream& stream, int32_t, unsigned char* data,
                                     int64_t size) const
{
    std::string token;
    // Stops at the first error, so a bad token isn't followed by attempts to parse the rest.
    for (int64_t i = 0; i < size && !stream.hasError(); ++i) {
        stream.readString(token);
        if (!stream.hasError() && !parseHexByte(token, data[i]))
            stream.setError(QxArchiveError::eMalformed);
    }
}

QxByteArray* QxByteArraySerializer::makeStagedArray(int32_t nbElements, int32_t elementSize,
                                                    unsigned char* data) const
{
    return new QxByteArray(nbElements, elementSize, data, true);
}

void QxByteArraySerializer::writeProperties(QxObject* object, QxArchiveWriteContext&)
{
    // The object must be a QxByteArray. The node keeps a reference to it because the bytes are
    // fetched only when the stream is written, so they must stay unchanged until then.
    mArray = static_cast<QxByteArray*>(object);
    mStaged = false;
    // This order fixes the child positions that readFromStream uses and the sequence in which
    // readProperties asks for values.
    writeLeadingProperties(*mArray);
    addValue("nbElements", mArray->getNbElements());
    addValue("elementSize", mArray->getElementSize());
}

void QxByteArraySerializer::writeLeadingProperties(QxByteArray&) {}

bool QxByteArraySerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* array = static_cast<QxByteArray*>(object);
    if (!readLeadingProperties(*array, context))
        return false;
    int32_t nbElements = 0;
    int32_t elementSize = 0;
    if (!context.readValue(nbElements) || !context.readValue(elementSize))
        return false;
    const int64_t size = checkedSize(nbElements, elementSize);
    if (size < 0)
        return false;
    // With size 0 there is nothing to hand over; the target takes the counts and its data pointer
    // isn't touched.
    if (size > 0) {
        if (!handOver(mArray.get(), mStaged, size, *array))
            return false;
    }
    // Set after the hand-over, so a node without matching bytes leaves the target's counts as they
    // were.
    array->setNbElements(nbElements);
    array->setElementSize(elementSize);
    return true;
}

bool QxByteArraySerializer::readLeadingProperties(QxByteArray&, QxArchiveReadContext&)
{
    return true;
}

bool QxByteArraySerializer::hasLeadingValues() const
{
    return true;
}
