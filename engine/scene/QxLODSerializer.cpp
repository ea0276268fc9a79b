/*
 * Archives a level-of-detail group as its spatial properties, a count and that many child and
 * range pairs. Reading takes the values in the same order and rebuilds the group through
 * addChild(), so the two methods must change together.
 */
#include "scene/QxLODSerializer.h"

#include "archive/QxParentProperties.h"
#include "scene/QxLOD.h"

#include <utility>
#include <vector>

void QxLODSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    auto* lod = static_cast<QxLOD*>(object);
    qxWriteNestedSuper(*this, "QxSpatial", object, context);

    // Gathered before anything is added, because the count is written first and must match the
    // pairs that follow: three children of which one yields no node give a count of 2.
    std::vector<std::pair<QxRefPtr<QxArchiveNode>, QxRefPtr<QxArchiveNode>>> entries;
    const std::vector<QxRange>& ranges = lod->getRanges();
    // Stops at the shorter of the two lists, so a child without a range entry is not written.
    for (unsigned i = 0; i < lod->getNumChildren() && i < ranges.size(); ++i) {
        QxRefPtr<QxArchiveNode> child = context.createObjectNode("child", lod->getChild(static_cast<int>(i)));
        if (!child)
            continue;
        // The range is written from the node's own table, which outlives the tree being built.
        QxRefPtr<QxArchiveNode> range = context.createObjectNode("range", const_cast<QxRange*>(&ranges[i]));
        if (range)
            entries.emplace_back(child, range);
    }
    addValue("nbChildren", static_cast<int32_t>(entries.size()));
    for (const auto& [child, range] : entries) {
        addChild(child);
        addChild(range);
    }
}

bool QxLODSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* lod = static_cast<QxLOD*>(object);
    if (!qxReadNestedSuper(object, context))
        return false;
    int32_t count = 0;
    if (!context.readValue(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        QxRefPtr<QxObject> child = context.readObject("child", true);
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
