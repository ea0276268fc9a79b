/*
 * Saves and restores a level-of-detail group as its inherited spatial properties, a count, and
 * then pairs of child and range. Writing gathers the pairs first and adds them to the archive node
 * only once their number is known. Reading takes the values in exactly that order, so the two
 * methods have to change together.
 */
#include "lod/QxLODSerializer.h"

#include "lod/QxLOD.h"
#include "scene/QxSceneSerializers.h"
#include "serializers/QxParentProperties.h"
#include "serializers/QxPropertySerializer.h"

#include <utility>
#include <vector>

void QxLODSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    auto* lod = static_cast<QxLOD*>(object);
    // Version 1 has no nested super object: a temporary serializer writes the spatial properties,
    // and its nodes are then added directly to this one.
    if (getVersion() == 1) {
        QxRefPtr<QxPropertySerializer> parent(
            new QxPropertySerializer("parent", QxSceneSerializers::mscSpatialV1));
        parent->writeProperties(object, context);
        addChildren(parent->getChildren());
    } else {
        qxWriteNestedSuper(*this, "QxSpatial", object, context);
    }

    std::vector<std::pair<QxRefPtr<QxArchiveNode>, QxRefPtr<QxArchiveNode>>> entries;
    const std::vector<QxRange>& ranges = lod->getRanges();
    for (unsigned i = 0; i < lod->getNumChildren() && i < ranges.size(); ++i) {
        QxRefPtr<QxArchiveNode> child = context.createObjectNode("child", lod->getChild(static_cast<int>(i)));
        if (!child)
            continue;
        // The range is written from the node's own table, which outlives the tree being built.
        QxRefPtr<QxArchiveNode> range = context.createObjectNode("range", const_cast<QxRange*>(&ranges[i]));
        if (range)
            entries.emplace_back(child, range);
    }
    // Counts the pairs kept, not the slots. With three slots of which the middle one is empty, the
    // count is 2 and two pairs follow.
    addValue("nbChildren", static_cast<int32_t>(entries.size()));
    for (const auto& [child, range] : entries) {
        addChild(child);
        addChild(range);
    }
}

bool QxLODSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* lod = static_cast<QxLOD*>(object);
    const bool parentRead = getVersion() == 1 ? QxSceneSerializers::mscSpatialV1.mRead(*object, context)
                                              : qxReadNestedSuper(object, context);
    if (!parentRead)
        return false;
    int32_t count = 0;
    if (!context.readValue(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        QxRefPtr<QxObject> child = context.readObject("child", true);
        // The range is read before the child is judged, so that passing over a pair leaves the
        // next read at the following child.
        QxRefPtr<QxObject> range = context.readObject("range", false);
        if (!range || !isKindOf(range.get(), "QxRange"))
            return false;
        if (!child || !isKindOf(child.get(), "QxSpatial"))
            continue;
        const auto* r = static_cast<const QxRange*>(range.get());
        lod->addChild(static_cast<QxSpatial*>(child.get()), r->getMinRange(), r->getMaxRange());
    }
    return true;
}
