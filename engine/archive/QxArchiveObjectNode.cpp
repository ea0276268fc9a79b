#include "archive/QxArchiveObjectNode.h"

#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveWriter.h"

uint32_t QxArchiveObjectNode::getContentSize() const
{
    uint32_t size = qxVarUIntSize(mObjectId) + qxVarUIntSize(getChildCount());
    for (const auto& child : mChildren)
        size += child->getEncodedSize();
    return size;
}

uint32_t QxArchiveObjectNode::getEncodedSize() const
{
    // Element header: marker 12 (one byte) and the class name as a length-prefixed string.
    const uint32_t nameLength = static_cast<uint32_t>(mTypeName.size());
    const uint32_t content = getContentSize();
    return 1 + qxVarUIntSize(nameLength) + nameLength + qxVarUIntSize(mVersion) + qxVarUIntSize(content) + content;
}

void QxArchiveObjectNode::writeToStream(QxArchiveWriter& writer) const
{
    QxArchiveOutputStream& stream = *writer.getStream();
    if (!stream.isBinary()) {
        stream.writeAttributeName("name");
        stream.writeString(mName);
    }
    stream.writeAttributeName("id");
    stream.writeVarUInt(mObjectId);
    stream.writeAttributeName("nbChunks");
    stream.writeVarUInt(getChildCount());
    for (const auto& child : mChildren)
        writer.writeNode(child.get());
}

void QxArchiveObjectNode::readFromStream(QxArchiveReader& reader)
{
    QxArchiveInputStream& stream = *reader.getStream();
    if (!stream.isBinary()) {
        stream.readAttributeName("name");
        stream.readString(mName);
    }
    stream.readAttributeName("id");
    stream.readVarUInt(mObjectId);
    uint32_t count = 0;
    stream.readAttributeName("nbChunks");
    stream.readVarUInt(count);
    // A child of an unknown class reads as null and is left out. Stopping at the first error keeps a
    // corrupt count from spinning through billions of failed reads.
    for (uint32_t i = 0; i < count && !stream.hasError(); ++i) {
        QxRefPtr<QxArchiveNode> child = reader.readNode();
        if (child)
            mChildren.push_back(child);
    }
}

void QxArchiveObjectNode::addChild(QxArchiveNode* node)
{
    if (node)
        mChildren.emplace_back(node);
}

void QxArchiveObjectNode::addChildren(const std::vector<QxRefPtr<QxArchiveNode>>& nodes)
{
    for (const auto& node : nodes)
        addChild(node.get());
}
