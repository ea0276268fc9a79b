/*
 * Encodes values into the binary archive form, the counterpart of QxArchiveBinaryInputStream.
 * Output funnels into writeRaw, which drops it when no stream is set. Strings and element headers
 * put a variable-length integer in front, and the reader depends on that exact order because
 * nothing in the data names the fields.
 */
#include "binarystreams/QxArchiveBinaryOutputStream.h"

#include "archive/QxArchiveElement.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ostream>

namespace {

// Copies the value's bytes with memcpy, which is valid for floats too, and reverses them on a
// big-endian machine so that the lowest byte goes first: 513 as a 32-bit integer is written 01 02
// 00 00.
template <class T> void writeLittleEndian(QxArchiveOutputStream& stream, T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof(T));
    stream.writeRaw(bytes, sizeof(T));
}

} // namespace

void QxArchiveBinaryOutputStream::writeBool(bool value)
{
    writeUChar(value ? 1 : 0);
}

void QxArchiveBinaryOutputStream::writeChar(char value)
{
    writeRaw(&value, 1);
}

void QxArchiveBinaryOutputStream::writeUChar(unsigned char value)
{
    writeRaw(&value, 1);
}

void QxArchiveBinaryOutputStream::writeShort(short value)
{
    writeLittleEndian(*this, value);
}

void QxArchiveBinaryOutputStream::writeUShort(unsigned short value)
{
    writeLittleEndian(*this, value);
}

void QxArchiveBinaryOutputStream::writeInt(int32_t value)
{
    writeLittleEndian(*this, value);
}

void QxArchiveBinaryOutputStream::writeUInt(uint32_t value)
{
    writeLittleEndian(*this, value);
}

void QxArchiveBinaryOutputStream::writeFloat(float value)
{
    writeLittleEndian(*this, value);
}

void QxArchiveBinaryOutputStream::writeDouble(double value)
{
    writeLittleEndian(*this, value);
}

void QxArchiveBinaryOutputStream::writeString(const std::string& value)
{
    writeVarUInt(static_cast<uint32_t>(value.size()));
    writeRaw(value.data(), value.size());
}

void QxArchiveBinaryOutputStream::writeElement(const QxArchiveElement& element)
{
    // Only the start of an element leaves a trace; its end writes nothing, and the reader expects
    // nothing there.
    if (!element.mBegin)
        return;
    const uint32_t id = mIds.getId(element.mTypeName);
    // Identifier 0 stands for a type that is not a value type; such an element gets the object
    // marker and its class name.
    if (id != 0) {
        writeVarUInt(id);
    } else {
        writeVarUInt(mscObjectElementId);
        writeString(element.mTypeName);
    }
}

void QxArchiveBinaryOutputStream::writeVarUInt(uint32_t value)
{
    unsigned char bytes[5];
    int following;
    // Each following byte costs one marker bit in the first, so every step adds seven bits of
    // range: 127 takes one byte (FF), 128 takes two (40 80).
    if (value < (1u << 7)) {
        following = 0;
    } else if (value < (1u << 14)) {
        following = 1;
    } else if (value < (1u << 21)) {
        following = 2;
    } else if (value < (1u << 28)) {
        following = 3;
    } else {
        following = 4;
    }
    // 300 needs one following byte: 300 >> 8 is 1, joined with marker 40 gives 41, then 2C. With
    // four following bytes the first holds the marker alone, since shifting a 32-bit value by 32
    // would be undefined.
    bytes[0] =
        following == 4 ? 0x08 : static_cast<unsigned char>((value >> (8 * following)) | (0x80u >> following));
    for (int i = 1; i <= following; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * (following - i)));
    writeRaw(bytes, static_cast<size_t>(following) + 1);
}

void QxArchiveBinaryOutputStream::writeRaw(const void* data, size_t size)
{
    if (mStream && size > 0)
        mStream->write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void QxArchiveBinaryOutputStream::flush()
{
    if (mStream)
        mStream->flush();
}
