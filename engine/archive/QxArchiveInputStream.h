#pragma once

#include "foundation/QxRefCounted.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

struct QxArchiveElement;

// Why reading an archive failed. eTruncated: the data ended where more was needed, so a longer prefix of
// the same file may read (progressive loading tries again); eMalformed: the data itself is wrong and no
// amount of further bytes will help.
enum class QxArchiveError
{
    eNone,
    eTruncated,
    eMalformed
};

// Where archive nodes read their bodies from; the counterpart of QxArchiveOutputStream. A failed read
// leaves a zero (false, empty) value and records an error; reads after an error keep failing harmlessly.
// Only the first error is kept.
class QxArchiveInputStream : public QxRefCounted
{
public:
    virtual bool isBinary() const = 0;

    virtual void readBool(bool& value) = 0;
    virtual void readChar(char& value) = 0;
    virtual void readUChar(unsigned char& value) = 0;
    virtual void readShort(short& value) = 0;
    virtual void readUShort(unsigned short& value) = 0;
    virtual void readInt(int32_t& value) = 0;
    virtual void readUInt(uint32_t& value) = 0;
    virtual void readFloat(float& value) = 0;
    virtual void readDouble(double& value) = 0;
    // In XML a string read from an attribute is the attribute's whole text; in a text block, one token.
    virtual void readString(std::string& value) = 0;

    virtual void readAttributeName(const std::string& name) = 0;
    // A begin enters the next node and stores its type name; false (and an error) when there is none.
    // An end leaves the node.
    virtual bool readElement(QxArchiveElement& element) = 0;
    virtual void readVarUInt(uint32_t& value) = 0;
    virtual void beginTextBlock() = 0;
    virtual void endTextBlock() = 0;
    virtual void readRaw(void* data, size_t size) = 0;
    virtual void readName(std::string& name) = 0;
    // Skips the rest of the node just entered: `count` bytes in binary, the whole element in XML.
    virtual void skip(uint32_t count) = 0;
    // Whether `size` bytes of data can still come from this input: checked before allocating for them.
    // A false answer records the matching error.
    virtual bool canRead(uint64_t size) = 0;
    // Bytes consumed since the stream was last set (binary); 0 for XML.
    virtual uint64_t getPosition() const { return 0; }
    // The length of the node whose encoding starts at `data`, as its header declares it: the header and the
    // declared size of an object node. Nothing while the `size` bytes do not hold the whole header, for a
    // value node (its header declares no size) and for forms that are not filtered (XML). Reads nothing
    // from the stream and records no error.
    virtual std::optional<uint64_t> getDeclaredNodeLength(const unsigned char*, size_t) const
    {
        return std::nullopt;
    }

    virtual std::istream* getStream() const = 0;
    virtual void setStream(std::istream* stream) = 0;

    QxArchiveError getError() const { return mError; }
    bool hasError() const { return mError != QxArchiveError::eNone; }
    void setError(QxArchiveError error)
    {
        if (mError == QxArchiveError::eNone)
            mError = error;
    }

private:
    QxArchiveError mError = QxArchiveError::eNone;
};
