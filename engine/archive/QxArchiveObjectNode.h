#pragma once

#include "archive/QxArchiveNode.h"
#include "archive/QxArchiveValue.h"

#include <vector>

class QxArchiveReadContext;
class QxArchiveWriteContext;
class QxObject;

// An archived engine object: its properties as child nodes, in the fixed order its serializer reads them.
// Binary layout after the element header (class name): "version", "size", "id", "nbChunks", children.
// "size" counts every byte after the size field, so a reader can skip a node of an unknown class whole.
class QxArchiveObjectNode : public QxArchiveNode
{
public:
    QxArchiveObjectNode(const std::string& name, const std::string& typeName, uint32_t version)
        : QxArchiveNode(name, typeName, version)
    {}

    uint32_t getContentSize() const override;
    uint32_t getEncodedSize() const override;
    bool isObject() const override { return true; }
    QxArchiveObjectNode* asObjectNode() override { return this; }
    const QxArchiveObjectNode* asObjectNode() const override { return this; }
    void writeToStream(QxArchiveWriter& writer) const override;
    void readFromStream(QxArchiveReader& reader) override;

    // Fills the children from the object; an object of another class leaves them empty.
    virtual void serialize(QxObject* object, QxArchiveWriteContext& context) = 0;
    // Fills the object from the children; false when the object is of another class or a property is
    // missing or of the wrong type.
    virtual bool deserialize(QxObject* object, QxArchiveReadContext& context) = 0;

    // A null node is ignored.
    void addChild(QxArchiveNode* node);
    void addChild(const QxRefPtr<QxArchiveNode>& node) { addChild(node.get()); }
    void addChildren(const std::vector<QxRefPtr<QxArchiveNode>>& nodes);
    template <class T> void addValue(const std::string& name, const T& value)
    {
        addChild(new QxArchiveValue<T>(name, value));
    }
    const std::vector<QxRefPtr<QxArchiveNode>>& getChildren() const { return mChildren; }
    uint32_t getChildCount() const { return static_cast<uint32_t>(mChildren.size()); }
    QxArchiveNode* getChild(uint32_t index) const
    {
        return index < mChildren.size() ? mChildren[index].get() : nullptr;
    }

    // 1 for the first object met in an archive, 2 for the next, ...; 0 until assigned and for nested
    // "super" parts.
    uint32_t getObjectId() const { return mObjectId; }
    void setObjectId(uint32_t id) { mObjectId = id; }

protected:
    std::vector<QxRefPtr<QxArchiveNode>> mChildren;
    uint32_t mObjectId = 0;
};
