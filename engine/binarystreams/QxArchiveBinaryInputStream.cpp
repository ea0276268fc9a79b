/*
 * Decodes the binary archive form from a std::istream. The fixed-width readers go through
 * readBytes, which advances the position, zeroes what it could not read and records the error, so
 * a caller may read several values and test hasError() once afterwards. Strings and element
 * headers build on readVarUInt, and announced lengths pass canRead before memory is taken for
 * them. canRead relies on the length that setStream measured, so position and length both count
 * from where the stream stood when it was set.
 */
#include "binarystreams/QxArchiveBinaryInputStream.h"

#include "archive/QxArchiveElement.h"
#include "archive/QxArchiveNode.h"
#include "binarystreams/QxArchiveBinaryOutputStream.h"
#include "buffers/QxBufferInputStream.h"
#include "buffers/QxDataBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <limits>

namespace {

// Allocation bound for inputs that cannot tell their length; their reads still fail where the data ends.
constexpr uint64_t kUnknownLengthLimit = 1u << 28;

// Reads sizeof(T) bytes, lowest first, and reverses them on a big-endian machine: 01 02 00 00
// becomes 513 as a 32-bit integer. After a short read the missing bytes are zeros, so value is
// still defined.
template <class T> void readLittleEndian(QxArchiveBinaryInputStream& stream, T& value)
{
    unsigned char bytes[sizeof(T)];
    stream.readRaw(bytes, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
}

} // namespace

QxArchiveBinaryInputStream::QxArchiveBinaryInputStream(std::istream* stream, const QxArchiveValueTypeIds& ids)
    : mIds(ids)
{
    setStream(stream);
}

void QxArchiveBinaryInputStream::setStream(std::istream* stream)
{
    mStream = stream;
    mPosition = 0;
    // Stays -1 unless both positions below can be told; canRead then falls back to its fixed
    // limit.
    mLength = -1;
    if (!stream || !*stream)
        return;
    // The length counts from here, not from the start of the input: a stream standing at 100 of
    // 250 bytes gets length 150, which matches mPosition starting at 0.
    const std::streampos start = stream->tellg();
    if (start == std::streampos(-1))
        return;
    stream->seekg(0, std::ios::end);
    const std::streampos end = stream->tellg();
    // A failed seek or tell leaves the fail bit set, and seekg does nothing on a failed stream, so
    // the state is cleared before going back.
    stream->clear();
    stream->seekg(start);
    if (end != std::streampos(-1) && end >= start)
        mLength = static_cast<int64_t>(end - start);
}

// Tells whether size more bytes can follow and consumes nothing; a refusal is recorded as
// eTruncated.
bool QxArchiveBinaryInputStream::canRead(uint64_t size)
{
    if (hasError())
        return false;
    // With length 100 and position 90, a size of 10 fits and 11 does not. The min keeps the
    // unsigned subtraction from wrapping if the position has passed the measured length.
    const bool fits = mLength >= 0
                          ? size <= static_cast<uint64_t>(mLength) - std::min<uint64_t>(mPosition, mLength)
                          : size <= kUnknownLengthLimit;
    if (!fits)
        setError(QxArchiveError::eTruncated);
    return fits;
}

// Once an error is recorded nothing more is taken from the stream, and later reads yield zeros.
bool QxArchiveBinaryInputStream::readBytes(void* data, size_t size)
{
    if (size == 0)
        return !hasError();
    size_t got = 0;
    if (!hasError() && mStream) {
        mStream->read(static_cast<char*>(data), static_cast<std::streamsize>(size));
        got = static_cast<size_t>(mStream->gcount());
        mPosition += got;
    }
    // Zeroing the unread tail keeps callers from using uninitialised bytes. Having no stream at
    // all counts as malformed, not as truncated.
    if (got < size) {
        std::memset(static_cast<char*>(data) + got, 0, size - got);
        setError(mStream ? QxArchiveError::eTruncated : QxArchiveError::eMalformed);
        return false;
    }
    return true;
}

void QxArchiveBinaryInputStream::readBool(bool& value)
{
    unsigned char byte = 0;
    readBytes(&byte, 1);
    value = byte != 0;
}

void QxArchiveBinaryInputStream::readChar(char& value)
{
    readBytes(&value, 1);
}

void QxArchiveBinaryInputStream::readUChar(unsigned char& value)
{
    readBytes(&value, 1);
}

void QxArchiveBinaryInputStream::readShort(short& value)
{
    readLittleEndian(*this, value);
}

void QxArchiveBinaryInputStream::readUShort(unsigned short& value)
{
    readLittleEndian(*this, value);
}

void QxArchiveBinaryInputStream::readInt(int32_t& value)
{
    readLittleEndian(*this, value);
}

void QxArchiveBinaryInputStream::readUInt(uint32_t& value)
{
    readLittleEndian(*this, value);
}

void QxArchiveBinaryInputStream::readFloat(float& value)
{
    readLittleEndian(*this, value);
}

void QxArchiveBinaryInputStream::readDouble(double& value)
{
    readLittleEndian(*this, value);
}

void QxArchiveBinaryInputStream::readString(std::string& value)
{
    value.clear();
    uint32_t length = 0;
    readVarUInt(length);
    // The length is checked before resize, so a corrupt one cannot cause a huge allocation; the
    // string then stays empty.
    if (length == 0 || !canRead(length))
        return;
    value.resize(length);
    if (!readBytes(value.data(), length))
        value.clear();
}

bool QxArchiveBinaryInputStream::readElement(QxArchiveElement& element)
{
    // The end of an element takes no bytes in this form, so there is nothing to read.
    if (!element.mBegin)
        return !hasError();
    element.mTypeName.clear();
    uint32_t id = 0;
    readVarUInt(id);
    if (id < QxArchiveBinaryOutputStream::mscObjectElementId)
        element.mTypeName = mIds.getName(id);
    else
        readString(element.mTypeName);
    return !hasError();
}

std::optional<uint64_t> QxArchiveBinaryInputStream::getDeclaredNodeLength(const unsigned char* data,
                                                                          size_t size) const
{
    // The data buffer below takes its size as unsigned, so a larger size cannot be passed on.
    if (!data || size > std::numeric_limits<unsigned>::max())
        return std::nullopt;
    // The header read as readNode reads it, by a stream of its own, so that this stream keeps its position
    // and records no error.
    QxRefPtr<QxDataBuffer> prefix(
        new QxDataBuffer(const_cast<unsigned char*>(data), unsigned(size), false, false));
    QxBufferInputStream input(prefix);
    QxRefPtr<QxArchiveBinaryInputStream> header(new QxArchiveBinaryInputStream(&input, mIds));
    QxArchiveElement element;
    header->readElement(element);
    if (header->hasError() || isValueTypeName(element.mTypeName))
        return std::nullopt;
    uint32_t version = 0;
    uint32_t declared = 0;
    header->readVarUInt(version);
    header->readVarUInt(declared);
    if (header->hasError())
        return std::nullopt;
    // Header bytes plus the declared length. For class name "Foo" the header takes 1 + 1 + 3 + 1 +
    // 1 = 7 bytes when version and length are small, so a declared 50 gives 57. The sum is 64 bits
    // wide and cannot wrap.
    return header->getPosition() + declared;
}

void QxArchiveBinaryInputStream::readVarUInt(uint32_t& value)
{
    unsigned char first = 0;
    value = 0;
    if (!readBytes(&first, 1))
        return;
    if (first & 0x80) {
        value = first & 0x7F;
        return;
    }
    // The count of leading zero bits is the number of bytes that follow. For 41 2C it is 1, the
    // mask 3F leaves 1 from the first byte, and the loop gives 1 * 256 + 44 = 300.
    const int following = std::min(std::countl_zero(first), 5);
    uint32_t result = first & ((0x80u >> following) - 1);
    unsigned char bytes[5];
    // On a short read value keeps the 0 set above rather than a partial number.
    if (!readBytes(bytes, static_cast<size_t>(following)))
        return;
    for (int i = 0; i < following; ++i)
        result = (result << 8) | bytes[i];
    value = result;
}

void QxArchiveBinaryInputStream::readRaw(void* data, size_t size)
{
    readBytes(data, size);
}

void QxArchiveBinaryInputStream::skip(uint32_t count)
{
    // A count that does not fit records the error in canRead and leaves the stream where it is.
    if (count == 0 || !canRead(count) || !mStream)
        return;
    mStream->ignore(static_cast<std::streamsize>(count));
    const uint64_t got = static_cast<uint64_t>(mStream->gcount());
    mPosition += got;
    // Reached when the input could not tell its length, or holds less than was measured.
    if (got < count)
        setError(QxArchiveError::eTruncated);
}
