#pragma once

#include "foundation/QxRefCounted.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

struct QxArchiveElement;
template <class T> class QxQuaternion;

// Where archive nodes write their bodies: the binary form (fixed-width little-endian primitives,
// variable-length integers, no names) or the XML form (elements and attributes). Items written after
// writeAttributeName go to that attribute; in XML, several items in one attribute are joined by spaces.
class QxArchiveOutputStream : public QxRefCounted
{
public:
    virtual bool isBinary() const = 0;

    virtual void writeBool(bool value) = 0;
    virtual void writeChar(char value) = 0;
    virtual void writeUChar(unsigned char value) = 0;
    virtual void writeShort(short value) = 0;
    virtual void writeUShort(unsigned short value) = 0;
    virtual void writeInt(int32_t value) = 0;
    virtual void writeUInt(uint32_t value) = 0;
    virtual void writeFloat(float value) = 0;
    virtual void writeDouble(double value) = 0;
    virtual void writeString(const std::string& value) = 0;
    // A line break inside an XML text block; nothing anywhere else.
    virtual void writeLineEnd() = 0;

    virtual void writeAttributeName(const std::string& name) = 0;
    virtual void writeElement(const QxArchiveElement& element) = 0;
    virtual void writeVarUInt(uint32_t value) = 0;
    // Items written between these go into a text node of the current XML element. No effect in binary.
    virtual void beginTextBlock() = 0;
    virtual void endTextBlock() = 0;
    // Binary only: the bytes as given, no length. XML writes nothing.
    virtual void writeRaw(const void* data, size_t size) = 0;
    virtual void writeName(const std::string& name) = 0;
    virtual void flush() = 0;

    // The std::ostream written to, not owned. The writer points binary streams at its stages while the
    // body goes through the filters.
    virtual std::ostream* getStream() const = 0;
    virtual void setStream(std::ostream* stream) = 0;
};

// Writes the components x, y, z and w, in that order, with the stream's float writer.
QxArchiveOutputStream& operator<<(QxArchiveOutputStream& stream, const QxQuaternion<float>& quaternion);
