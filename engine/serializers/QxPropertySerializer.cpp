/*
 * Runs the archive code of a layout, a pair of plain functions, behind the class checks of a
 * serializer node. Writing goes from serialize to the layout's write function, which appends
 * children through the add methods; reading goes from deserialize to the read function, helped by
 * QxPropertyReading. Since reading is by position, both functions of a layout must handle the
 * properties in the same order.
 */
#include "serializers/QxPropertySerializer.h"

#include "archive/QxClassRegistry.h"
#include "classes/QxObject.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"

#include <algorithm>

QxPropertySerializer::QxPropertySerializer(const std::string& name, const Layout& layout)
    : QxClassSerializer(name, layout.mClassName, layout.mVersion), mLayout(&layout)
{}

void QxPropertySerializer::registerLayout(QxClassRegistry& registry, const Layout& layout)
{
    // The creator keeps this pointer and uses it whenever a node is made later, so the layout must
    // also outlive the registry's use of it.
    const Layout* kept = &layout;
    registry.registerCreator(layout.mClassName, layout.mVersion,
                             [kept](const std::string& name) { return new QxPropertySerializer(name, *kept); });
}

void QxPropertySerializer::serialize(QxObject* object, QxArchiveWriteContext& context)
{
    if (!mLayout->mExactClass) {
        QxClassSerializer::serialize(object, context);
        return;
    }
    // Comparing the type's own name, without walking the parent chain, is what shuts out derived
    // classes.
    if (object && object->getType()->mName == mTypeName)
        writeProperties(object, context);
}

bool QxPropertySerializer::deserialize(QxObject* object, QxArchiveReadContext& context)
{
    if (!mLayout->mExactClass)
        return QxClassSerializer::deserialize(object, context);
    return object && object->getType()->mName == mTypeName && readProperties(object, context);
}

void QxPropertySerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    mLayout->mWrite(*object, *this, context);
}

bool QxPropertySerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    return mLayout->mRead(*object, context);
}

bool QxPropertySerializer::addObject(const std::string& name, QxObject* object, QxArchiveWriteContext& context)
{
    QxRefPtr<QxArchiveNode> node = context.createObjectNode(name, object);
    addChild(node);
    return node != nullptr;
}

void QxPropertySerializer::addOptionalObject(const std::string& flagName, const std::string& name,
                                             QxObject* object, QxArchiveWriteContext& context)
{
    // The node is made before the flag is added because its existence decides the flag; in the
    // archive the flag still comes first.
    QxRefPtr<QxArchiveNode> node = context.createObjectNode(name, object);
    addValue(flagName, node != nullptr);
    addChild(node);
}

void QxPropertySerializer::addSuper(const char* parentClass, QxObject& object, QxArchiveWriteContext& context)
{
    if (!context.getRegistry())
        return;
    QxRefPtr<QxArchiveNode> node = context.getRegistry()->create(parentClass, "super", 0);
    QxArchiveObjectNode* objectNode = node ? node->asObjectNode() : nullptr;
    if (!objectNode)
        return;
    // The serializer is called directly and not through createObjectNode: the object usually has
    // its id by now, and would come back as a node without properties.
    objectNode->serialize(&object, context);
    // Id 0 marks a part of the enclosing node's object; real ids start at 1.
    objectNode->setObjectId(0);
    addChild(node);
}

namespace QxPropertyReading {

QxRefPtr<QxObject> readObjectOf(QxArchiveReadContext& context, const char* name, const char* className)
{
    // Reading as shared lets several references to one id resolve to the same object.
    QxRefPtr<QxObject> object = context.readObject(name, true);
    return isKindOf(object.get(), className) ? object : nullptr;
}

int32_t boundedCount(QxArchiveReadContext& context, int32_t count)
{
    const QxArchiveNode* node = context.getCurrentNode();
    const QxArchiveObjectNode* objectNode = node ? node->asObjectNode() : nullptr;
    // Counts all children, including those already read, so the result is an upper bound and each
    // element read must still be checked. With 3 children, an announced 1000 gives 3 and -1 gives
    // 0.
    const int64_t children = objectNode ? objectNode->getChildCount() : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, children));
}

} // namespace QxPropertyReading
