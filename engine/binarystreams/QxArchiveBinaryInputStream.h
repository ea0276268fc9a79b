#pragma once

#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveValueTypeIds.h"

// Reads the binary archive form (see QxArchiveBinaryOutputStream). Every length is checked against the
// bytes the input still holds before anything is allocated for it; data that ends early gives
// QxArchiveError::eTruncated.
class QxArchiveBinaryInputStream : public QxArchiveInputStream
{
public:
    QxArchiveBinaryInputStream(std::istream* stream, const QxArchiveValueTypeIds& ids);

    bool isBinary() const override { return true; }
    void readBool(bool& value) override;
    void readChar(char& value) override;
    void readUChar(unsigned char& value) override;
    void readShort(short& value) override;
    void readUShort(unsigned short& value) override;
    void readInt(int32_t& value) override;
    void readUInt(uint32_t& value) override;
    void readFloat(float& value) override;
    void readDouble(double& value) override;
    void readString(std::string& value) override;
    void readAttributeName(const std::string&) override {}
    // Identifiers 0 to 11 name value types (an unknown one gives ""); 12 and above are followed by a class
    // name.
    bool readElement(QxArchiveElement& element) override;
    // Accepts the first byte's marker at any of its top five bits; a first byte below 08 announces five
    // more bytes. Only the low 32 bits of the value are kept.
    void readVarUInt(uint32_t& value) override;
    void beginTextBlock() override {}
    void endTextBlock() override {}
    void readRaw(void* data, size_t size) override;
    void readName(std::string& name) override { readString(name); }
    void skip(uint32_t count) override;
    bool canRead(uint64_t size) override;
    uint64_t getPosition() const override { return mPosition; }
    std::optional<uint64_t> getDeclaredNodeLength(const unsigned char* data, size_t size) const override;

    std::istream* getStream() const override { return mStream; }
    // Restarts the position count and measures the new input when it can seek.
    void setStream(std::istream* stream) override;

private:
    bool readBytes(void* data, size_t size);

    std::istream* mStream = nullptr;
    QxArchiveValueTypeIds mIds;
    uint64_t mPosition = 0;
    // Bytes the input held when it was set; -1 when it cannot tell (it cannot seek).
    int64_t mLength = -1;
};
