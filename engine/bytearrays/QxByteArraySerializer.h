#pragma once

#include "serializers/QxClassSerializer.h"

class QxArchiveInputStream;
class QxArchiveOutputStream;
class QxByteArray;

// "QxByteArray" version 1: "nbElements" (Int), "elementSize" (Int), then the bytes in the node's body:
// raw in binary archives (counted in the node's size), an element "Data" of two-digit upper-case
// hexadecimal bytes in XML. Reading stages the bytes in an array held by this node; readProperties hands
// them to the target array, so exactly one array owns them.
//
// Serializers of classes derived from QxByteArray derive from this one: their own properties come before the
// counts, and they may write the XML body their own way; the counts, the binary body, the staging and the
// hand-over stay here.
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

protected:
    // For the class `className`, derived from QxByteArray, whose own `leadingProperties` properties come
    // before the counts.
    QxByteArraySerializer(const std::string& name, const std::string& className, int leadingProperties);

    // The class's own properties, written before the counts.
    virtual void writeLeadingProperties(QxByteArray& array);
    // Reads them back into the array; false at the first missing or mistyped one.
    virtual bool readLeadingProperties(QxByteArray& array, QxArchiveReadContext& context);
    // Whether the node read holds the class's own properties, which reading the body needs.
    virtual bool hasLeadingValues() const;
    // Between the tags of the XML element "Data": `size` bytes of `array`, whose data may be null.
    virtual void writeText(QxArchiveOutputStream& stream, const QxByteArray& array, int64_t size) const;
    // Fills `data` (`size` bytes, zero-filled, of `nbElements` elements) from the text between the tags of
    // "Data"; a malformed text sets the stream's error.
    virtual void readText(QxArchiveInputStream& stream, int32_t nbElements, unsigned char* data,
                          int64_t size) const;
    // The array that stages the bytes read, owning `data`.
    virtual QxByteArray* makeStagedArray(int32_t nbElements, int32_t elementSize, unsigned char* data) const;

private:
    // Reads the body of `size` bytes into a new block, or null when the stream fails (its error then set).
    unsigned char* readBody(QxArchiveInputStream& stream, int32_t nbElements, int64_t size) const;

    int mLeadingProperties;
    QxRefPtr<QxByteArray> mArray;
    // True when mArray holds bytes read by this node (handed over once); false when it is the array that
    // was written, whose bytes belong to it.
    bool mStaged = false;
};
