#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <map>
#include <string>

class QxArchiveNode;
class QxClassRegistry;
class QxObject;
class QxSpatialTagMap;

// Turns an object graph into an archive tree for one archive. Every distinct object gets an id (1, 2, ...
// in first-met order); an object met again becomes a node with its first id and no children, so it is
// written once. Used by one thread.
class QxArchiveWriteContext
{
public:
    QxArchiveWriteContext(const QxClassRegistry* registry, QxSpatialTagMap* owner)
        : mRegistry(registry), mOwner(owner)
    {}

    // The node of the object's newest serializer, named `name`, with its id and, the first time the object
    // is met, its properties. Null for a null object or a class without a serializer.
    QxRefPtr<QxArchiveNode> createObjectNode(const std::string& name, QxObject* object);
    uint32_t getObjectId(QxObject* object, bool& isNew);

    const QxClassRegistry* getRegistry() const { return mRegistry; }
    // The scene's tag map, for serializers that write tag names.
    QxSpatialTagMap* getOwner() const { return mOwner; }

private:
    const QxClassRegistry* mRegistry;
    QxSpatialTagMap* mOwner;
    std::map<const QxObject*, uint32_t> mObjectIds;
};
