#pragma once

#include "bytearrays/QxByteArraySerializer.h"

// "QxFormatedArray" version 1: "format" (String), then the byte array's "nbElements" (Int), "elementSize"
// (Int) and bytes in the node's body: raw in binary archives (counted in the node's size); in XML an element
// "Data" with one line per element holding each attribute's components as numbers (bytes, 16-bit values or
// floats, as the format's element layout says). Components that would lie outside the buffer are neither
// written nor read. Reading stages the bytes as the byte array's serializer does.
class QxFormatedArraySerializer : public QxByteArraySerializer
{
public:
    explicit QxFormatedArraySerializer(const std::string& name);
    ~QxFormatedArraySerializer() override;
    static QxArchiveNode* create(const std::string& name) { return new QxFormatedArraySerializer(name); }

protected:
    void writeLeadingProperties(QxByteArray& array) override;
    bool readLeadingProperties(QxByteArray& array, QxArchiveReadContext& context) override;
    bool hasLeadingValues() const override;
    void writeText(QxArchiveOutputStream& stream, const QxByteArray& array, int64_t size) const override;
    void readText(QxArchiveInputStream& stream, int32_t nbElements, unsigned char* data,
                  int64_t size) const override;
    QxByteArray* makeStagedArray(int32_t nbElements, int32_t elementSize, unsigned char* data) const override;

private:
    // The format text of the node read; empty before.
    std::string getFormatValue() const;
};
