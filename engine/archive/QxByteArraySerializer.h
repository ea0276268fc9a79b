#pragma once

#include "archive/QxClassSerializer.h"

class QxArchiveInputStream;
class QxArchiveOutputStream;
class QxByteArray;

// "QxByteArray" version 1: "nbElements" (Int), "elementSize" (Int), then the bytes in the node's body:
// raw in binary archives (counted in the node's size), an element "Data" of two-digit upper-case
// hexadecimal bytes in XML. Reading stages the bytes in an array held by this node; readProperties hands
// them to the target array, so exactly one array owns them.
class QxByteArraySerializer : public QxClassSerializer
{
public:
    explicit QxByteArraySerializer(const std::string& name);
    ~QxByteArraySerializer() override;
    static QxArchiveNode* create(const std::string& name) { return new QxByteArraySerializer(name); }

    uint32_t getContentSize() const override;
    void writeToStream(QxArchiveWriter& writer) const override;
    void readFromStream(QxArchiveReader& reader) override;
    void writeProperties(QxObject* object, QxArchiveWriteContext& context) override;
    bool readProperties(QxObject* object, QxArchiveReadContext& context) override;

    // Shared with the formatted array. A byte count the stream can hold, or -1: negative counts and
    // products beyond 2^31 - 1 give -1 (the counts are then rejected, like a property of the wrong type).
    static int64_t checkedSize(int32_t nbElements, int32_t elementSize);
    // Binary bodies: the bytes as they lie in memory; null data writes zeros.
    static void writeRawData(QxArchiveOutputStream& stream, const unsigned char* data, int64_t size);
    // A new zero-filled block of `size` bytes once the stream has shown it can hold them, or null.
    static unsigned char* allocateChecked(QxArchiveInputStream& stream, int64_t size);
    // Gives `target` the `size` bytes of the array a node holds: taken over when the node read them
    // (`staged`), copied when it is the array that was written. False when the node holds no such bytes.
    static bool handOver(QxByteArray* source, bool staged, int64_t size, QxByteArray& target);

private:
    QxRefPtr<QxByteArray> mArray;
    // True when mArray holds bytes read by this node (handed over once); false when it is the array that
    // was written, whose bytes belong to it.
    bool mStaged = false;
};
