#include "bounds/QxBoundingBox.h"
#include "scene/QxNode.h"
#include "scene/QxSceneSerializers.h"
#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTagMap.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"
#include "transforms/QxTransform.h"

#include <utility>
#include <vector>

using QxPropertyReading::boundedCount;
using QxPropertyReading::readObjectOf;

namespace {

// Stands in for a bound a node has lost (set to null), so that the archive keeps a readable bound in every
// bound slot. Never changed; its address stays unique for the life of the program, as the write
// context's object ids require.
QxBound* emptyBound()
{
    static const QxRefPtr<QxBound> msEmptyBound(new QxBoundingBox());
    return msEmptyBound.get();
}

void addBound(QxPropertySerializer& node, const char* name, QxBound* bound, QxArchiveWriteContext& context)
{
    node.addObject(name, bound ? bound : emptyBound(), context);
}

void writeSpatialV1(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& spatial = static_cast<QxSpatial&>(object);
    node.addValue("isLocalBoundDirty", spatial.isLocalBoundDirty());
    addBound(node, "localBound", spatial.getLocalBound(), context);
    node.addValue("isWorldBoundDirty", spatial.isWorldBoundDirty());
    addBound(node, "worldBound", spatial.getWorldBound(), context);
    node.addValue("isUpdateBoundDirty", spatial.isUpdateBoundDirty());
    addBound(node, "updateBound", spatial.getUpdateBound(), context);
    node.addValue("isWorldTransformDirty", spatial.isWorldTransformDirty());
    auto* localTransform =
        spatial.hasLocalTransform() ? const_cast<QxTransform*>(&spatial.getLocalTransform()) : nullptr;
    node.addOptionalObject("hasLocalTransform", "localTransform", localTransform, context);

    // Tags travel by name: numbers depend on the order in which a viewer's map handed them out. A tag the
    // scene's map cannot name (or no map at all) is left out.
    std::vector<std::pair<std::string, QxSpatialTag>> tags;
    if (QxSpatialTagMap* tagMap = context.getOwner()) {
        for (const QxSpatialTag& tag : spatial.getTags()) {
            const std::string& name = tagMap->getTagName(tag);
            if (!name.empty())
                tags.emplace_back(name, tag);
        }
    }
    node.addValue("nbTags", static_cast<int32_t>(tags.size()));
    for (const auto& [name, tag] : tags) {
        node.addValue("tag", name);
        node.addOptionalObject("hasContext", "context", spatial.getContext(tag), context);
    }
}

bool readBound(QxArchiveReadContext& context, const char* name, QxRefPtr<QxBound>& bound)
{
    QxRefPtr<QxObject> object = readObjectOf(context, name, "QxBound");
    bound = static_cast<QxBound*>(object.get());
    return bound != nullptr;
}

// A "tag" that is not a String is passed over but counts as one of the announced tags; a "hasContext"
// that is not a Bool counts as false. Running out of children fails the read.
bool readTags(QxSpatial& spatial, QxArchiveReadContext& context)
{
    int32_t count = 0;
    if (!context.readValue(count))
        return false;
    count = boundedCount(context, count);
    for (int32_t i = 0; i < count; ++i) {
        context.enterChild();
        const QxArchiveNode* node = context.getCurrentNode();
        const auto* name = QxArchiveValue<std::string>::cast(node);
        context.leaveChild();
        if (!node)
            return false;
        if (!name)
            continue;
        bool hasContext = false;
        context.readValue(hasContext);
        QxRefPtr<QxObject> spatialContext;
        if (hasContext)
            spatialContext = readObjectOf(context, "context", "QxSpatialContext");

        QxSpatialTagMap* tagMap = context.getTagMap();
        if (!tagMap)
            return false;
        const QxSpatialTag& tag = tagMap->getOrCreateTag(name->getValue());
        if (!tag.isValid())
            continue;
        if (spatialContext)
            spatial.setContext(tag, static_cast<QxSpatialContext*>(spatialContext.get()));
        else
            spatial.setTag(tag, true);
    }
    return true;
}

bool readSpatialV1(QxObject& object, QxArchiveReadContext& context)
{
    auto& spatial = static_cast<QxSpatial&>(object);
    bool flag = false;
    QxRefPtr<QxBound> bound;
    if (!context.readValue(flag))
        return false;
    spatial.setLocalBoundDirty(flag, true);
    if (!readBound(context, "localBound", bound))
        return false;
    spatial.setLocalBound(bound.get());
    if (!context.readValue(flag))
        return false;
    spatial.setWorldBoundDirty(flag, true);
    if (!readBound(context, "worldBound", bound))
        return false;
    spatial.setWorldBound(bound.get());
    if (!context.readValue(flag))
        return false;
    spatial.setUpdateBoundDirty(flag);
    if (!readBound(context, "updateBound", bound))
        return false;
    spatial.setUpdateBound(bound.get());
    if (!context.readValue(flag))
        return false;
    spatial.setWorldTransformDirty(flag, true);

    bool hasLocalTransform = false;
    if (!context.readValue(hasLocalTransform))
        return false;
    if (hasLocalTransform) {
        QxRefPtr<QxObject> transform = readObjectOf(context, "localTransform", "QxTransform");
        if (!transform)
            return false;
        spatial.editLocalTransform() = static_cast<QxTransform&>(*transform);
    }
    return readTags(spatial, context);
}

void writeSpatialV2(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    node.addValue("name", static_cast<QxSpatial&>(object).getName());
    writeSpatialV1(object, node, context);
}

bool readSpatialV2(QxObject& object, QxArchiveReadContext& context)
{
    std::string name;
    if (!context.readValue(name))
        return false;
    static_cast<QxSpatial&>(object).setName(name);
    return readSpatialV1(object, context);
}

// Null entries and children without a serializer are left out of the count, so every announced child has
// a node.
void writeChildren(QxNode& group, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    std::vector<QxRefPtr<QxArchiveNode>> children;
    for (const QxRefPtr<QxSpatial>& child : group.getChildren())
        if (QxRefPtr<QxArchiveNode> childNode = context.createObjectNode("child", child.get()))
            children.push_back(childNode);
    node.addValue("nbChildren", static_cast<int32_t>(children.size()));
    node.addChildren(children);
}

// A child that is missing, not a spatial or already in a group is skipped.
bool readChildren(QxNode& group, QxArchiveReadContext& context)
{
    int32_t count = 0;
    if (!context.readValue(count))
        return false;
    count = boundedCount(context, count);
    for (int32_t i = 0; i < count; ++i)
        if (QxRefPtr<QxObject> child = readObjectOf(context, "child", "QxSpatial"))
            group.addChild(static_cast<QxSpatial*>(child.get()));
    return true;
}

void writeNodeV1(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    writeSpatialV1(object, node, context);
    writeChildren(static_cast<QxNode&>(object), node, context);
}

bool readNodeV1(QxObject& object, QxArchiveReadContext& context)
{
    return readSpatialV1(object, context) && readChildren(static_cast<QxNode&>(object), context);
}

void writeNodeV2(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    node.addSuper("QxSpatial", object, context);
    writeChildren(static_cast<QxNode&>(object), node, context);
}

bool readNodeV2(QxObject& object, QxArchiveReadContext& context)
{
    return context.readInto("super", &object) && readChildren(static_cast<QxNode&>(object), context);
}

} // namespace

namespace QxSceneSerializers {
const QxPropertySerializer::Layout mscSpatialV1{"QxSpatial", 1, &writeSpatialV1, &readSpatialV1};
const QxPropertySerializer::Layout mscSpatialV2{"QxSpatial", 2, &writeSpatialV2, &readSpatialV2};
const QxPropertySerializer::Layout mscNodeV1{"QxNode", 1, &writeNodeV1, &readNodeV1};
const QxPropertySerializer::Layout mscNodeV2{"QxNode", 2, &writeNodeV2, &readNodeV2};
} // namespace QxSceneSerializers
