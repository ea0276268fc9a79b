#pragma once

#include "bytearrays/QxByteArray.h"

#include <string>

// A byte array whose elements are laid out as a vertex format text describes ("P3fN3f", ...). Vertex data
// travels through archives in one.
class QxFormatedArray : public QxByteArray
{
    QX_DECLARE_CLASS_TYPE(QxFormatedArray)

public:
    QxFormatedArray() = default;
    // Stores the values as given; the bytes are not copied.
    QxFormatedArray(const std::string& format, int32_t nbElements, int32_t elementSize, unsigned char* data,
                    bool ownsData)
        : QxByteArray(nbElements, elementSize, data, ownsData), mFormat(format)
    {}

    const std::string& getFormat() const { return mFormat; }
    void setFormat(const std::string& format) { mFormat = format; }

private:
    std::string mFormat;
};
