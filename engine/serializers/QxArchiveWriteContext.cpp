/*
 * Builds archive nodes for objects, with one id map shared by the whole graph so that references
 * between objects survive as ids.
 */
#include "serializers/QxArchiveWriteContext.h"

#include "archive/QxArchiveObjectNode.h"
#include "archive/QxClassRegistry.h"
#include "classes/QxObject.h"

QxRefPtr<QxArchiveNode> QxArchiveWriteContext::createObjectNode(const std::string& name, QxObject* object)
{
    if (!object || !mRegistry)
        return nullptr;
    QxRefPtr<QxArchiveNode> node = mRegistry->create(object->getType()->mName, name, 0);
    if (!node)
        return nullptr;
    if (QxArchiveObjectNode* objectNode = node->asObjectNode()) {
        // The id is recorded before the properties are written, so a cycle leading back to this
        // object finds the id and stops.
        bool isNew = false;
        objectNode->setObjectId(getObjectId(object, isNew));
        if (isNew)
            objectNode->serialize(object, *this);
    }
    return node;
}

uint32_t QxArchiveWriteContext::getObjectId(QxObject* object, bool& isNew)
{
    const QxObject* key = object->asObject();
    auto found = mObjectIds.find(key);
    if (found != mObjectIds.end()) {
        isNew = false;
        return found->second;
    }
    // Size before insertion plus one: the third distinct object gets 3, and 0 stays free for
    // nested super nodes.
    const uint32_t id = static_cast<uint32_t>(mObjectIds.size()) + 1;
    mObjectIds.emplace(key, id);
    isNew = true;
    return id;
}
