#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <string>

class QxArchiveObjectNode;
class QxArchiveReader;
class QxArchiveWriter;

// Bytes of the variable-length encoding of `value` in binary archives: 1 below 2^7, 2 below 2^14, 3 below
// 2^21, 4 below 2^28, else 5.
inline uint32_t qxVarUIntSize(uint32_t value)
{
    return value < (1u << 7) ? 1 : value < (1u << 14) ? 2 : value < (1u << 21) ? 3 : value < (1u << 28) ? 4 : 5;
}

// True for the nine value-type names and the reserved "ByteArray" and "FormatArray"; false for class names
// and "". Tells a reader whether an element carries the object fields "version" and "size".
bool isValueTypeName(const std::string& name);

// One node of an archive tree: an object node (an engine object, its properties as children) or a value
// node (a named leaf of a value type). A node belongs to one tree; shared engine objects are expressed by
// object ids, never by shared nodes. Nodes are built and read by one thread (no mutex).
class QxArchiveNode : public QxRefCounted
{
public:
    static constexpr uint32_t mscObjectTypeId = 0xFFFF;

    // 1 to 9 for the value types, mscObjectTypeId for object nodes.
    virtual uint32_t getTypeId() const { return mscObjectTypeId; }
    const std::string& getTypeName() const { return mTypeName; }
    // Binary sizes in bytes. Content: what follows the node's "size" field (object nodes) or its element
    // header (value nodes). Encoded: the whole node, element header included.
    virtual uint32_t getContentSize() const = 0;
    virtual uint32_t getEncodedSize() const = 0;
    // The property key; binary archives do not store it.
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    uint32_t getVersion() const { return mVersion; }
    virtual bool isObject() const { return false; }
    virtual QxArchiveObjectNode* asObjectNode() { return nullptr; }
    virtual const QxArchiveObjectNode* asObjectNode() const { return nullptr; }

    // The node's body, everything after its element header (and, for object nodes, after "version" and
    // "size", which the writer and reader handle).
    virtual void writeToStream(QxArchiveWriter& writer) const = 0;
    virtual void readFromStream(QxArchiveReader& reader) = 0;

protected:
    QxArchiveNode(const std::string& name, const std::string& typeName, uint32_t version)
        : mTypeName(typeName), mVersion(version), mName(name)
    {}

    std::string mTypeName;
    uint32_t mVersion;
    std::string mName;
};
