#pragma once

#include "archive/QxClassRegistry.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"
#include "serializers/QxClassSerializer.h"

#include <string>

// The two ways a class serializer archives its parent class's properties before its own.
//
// Flattened: the parent's properties stand first among the node's own children, as a serializer of the
// parent class (version 1) writes and reads them; the archive holds no node named "parent".
template <class ParentSerializer>
void qxWriteFlattenedParent(QxClassSerializer& node, QxObject* object, QxArchiveWriteContext& context)
{
    QxRefPtr<ParentSerializer> parent(new ParentSerializer("parent"));
    parent->writeProperties(object, context);
    node.addChildren(parent->getChildren());
}

template <class ParentSerializer> bool qxReadFlattenedParent(QxObject* object, QxArchiveReadContext& context)
{
    QxRefPtr<ParentSerializer> parent(new ParentSerializer("parent"));
    return parent->readProperties(object, context);
}

// Nested: the first child is an object node named "super" made by the newest registered serializer of the
// parent class, with object id 0; it carries its own class name and version, so a reader picks the
// matching parent layout. Nothing is written when the parent class has no serializer (the node then fails
// to read back).
inline void qxWriteNestedSuper(QxClassSerializer& node, const std::string& parentClass, QxObject* object,
                               QxArchiveWriteContext& context)
{
    QxRefPtr<QxArchiveNode> super =
        context.getRegistry() ? context.getRegistry()->create(parentClass, "super", 0) : nullptr;
    QxArchiveObjectNode* superNode = super ? super->asObjectNode() : nullptr;
    if (!superNode)
        return;
    superNode->serialize(object, context);
    superNode->setObjectId(0);
    node.addChild(superNode);
}

inline bool qxReadNestedSuper(QxObject* object, QxArchiveReadContext& context)
{
    return context.readInto("super", object);
}
