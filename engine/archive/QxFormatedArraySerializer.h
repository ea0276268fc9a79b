#pragma once

#include "archive/QxClassSerializer.h"

class QxFormatedArray;

// "QxFormatedArray" version 1: "format" (String), "nbElements" (Int), "elementSize" (Int), then the bytes
// in the node's body: raw in binary archives (counted in the node's size); in XML an element "Data" with
// one line per element holding each attribute's components as numbers (bytes, 16-bit values or floats, as
// the format says). Components that would lie outside the buffer are neither written nor read. Reading
// stages the bytes in an array held by this node until readProperties hands them to the target.
class QxFormatedArraySerializer : public QxClassSerializer
{
public:
    explicit QxFormatedArraySerializer(const std::string& name);
    ~QxFormatedArraySerializer() override;
    static QxArchiveNode* create(const std::string& name) { return new QxFormatedArraySerializer(name); }

    uint32_t getContentSize() const override;
    void writeToStream(QxArchiveWriter& writer) const override;
    void readFromStream(QxArchiveReader& reader) override;
    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;

private:
    QxRefPtr<QxFormatedArray> mArray;
    // True when mArray holds bytes this node read; false when it is the array that was written.
    bool mStaged = false;
};
