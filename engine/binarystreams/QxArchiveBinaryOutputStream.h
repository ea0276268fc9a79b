#pragma once

#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveValueTypeIds.h"

// The binary archive form: little-endian fixed-width primitives, variable-length unsigned integers,
// length-prefixed strings, element headers (a value-type identifier, or 12 and the class name). Names,
// attribute names, manipulators and text blocks write nothing.
class QxArchiveBinaryOutputStream : public QxArchiveOutputStream
{
public:
    // Element marker of object nodes: the class name follows as a string.
    static constexpr uint32_t mscObjectElementId = 12;

    QxArchiveBinaryOutputStream(std::ostream* stream, const QxArchiveValueTypeIds& ids)
        : mStream(stream), mIds(ids)
    {}

    bool isBinary() const override { return true; }
    void writeBool(bool value) override;
    void writeChar(char value) override;
    void writeUChar(unsigned char value) override;
    void writeShort(short value) override;
    void writeUShort(unsigned short value) override;
    void writeInt(int32_t value) override;
    void writeUInt(uint32_t value) override;
    void writeFloat(float value) override;
    void writeDouble(double value) override;
    void writeString(const std::string& value) override;
    void writeLineEnd() override {}
    void writeAttributeName(const std::string&) override {}
    void writeElement(const QxArchiveElement& element) override;
    // Shortest form: 1 to 4 bytes with a marker bit for values below 2^28, else 08 and four bytes.
    void writeVarUInt(uint32_t value) override;
    void beginTextBlock() override {}
    void endTextBlock() override {}
    void writeRaw(const void* data, size_t size) override;
    void writeName(const std::string& name) override { writeString(name); }
    void flush() override;

    std::ostream* getStream() const override { return mStream; }
    void setStream(std::ostream* stream) override { mStream = stream; }

private:
    std::ostream* mStream;
    QxArchiveValueTypeIds mIds;
};
