/*
 * Saves and restores a switch as its inherited properties, the default for new children, a count,
 * and pairs of child and value. The pairs are collected before the count is written, and reading
 * follows the same order.
 */
#include "lod/QxSwitchSerializer.h"

#include "lod/QxSwitch.h"
#include "serializers/QxParentProperties.h"

#include <utility>
#include <vector>

void QxSwitchSerializer::writeProperties(QxObject* object, QxArchiveWriteContext& context)
{
    auto* node = static_cast<QxSwitch*>(object);
    qxWriteNestedSuper(*this, "QxSpatial", object, context);
    addValue("newChildValue", node->getNewChildValue());

    std::vector<std::pair<QxRefPtr<QxArchiveNode>, bool>> entries;
    const std::vector<bool>& values = node->getValues();
    for (unsigned i = 0; i < node->getNumChildren(); ++i) {
        QxRefPtr<QxArchiveNode> child = context.createObjectNode("child", node->getChild(static_cast<int>(i)));
        // A child with no value of its own is written with the default for new children, so each
        // pair is complete.
        if (child)
            entries.emplace_back(child, i < values.size() ? values[i] : node->getNewChildValue());
    }
    addValue("nbChildren", static_cast<int32_t>(entries.size()));
    for (const auto& [child, value] : entries) {
        addChild(child);
        addValue("value", value);
    }
}

bool QxSwitchSerializer::readProperties(QxObject* object, QxArchiveReadContext& context)
{
    auto* node = static_cast<QxSwitch*>(object);
    if (!qxReadNestedSuper(object, context))
        return false;
    bool newChildValue = true;
    int32_t count = 0;
    if (!context.readValue(newChildValue) || !context.readValue(count))
        return false;
    node->setNewChildValue(newChildValue);
    for (int32_t i = 0; i < count; ++i) {
        QxRefPtr<QxObject> child = context.readObject("child", true);
        bool value = false;
        // The value is read even when the child will be passed over; otherwise the next child
        // would be read from the wrong place.
        if (!context.readValue(value))
            return false;
        // The stored value is passed explicitly, so the default set above does not affect the
        // children restored here.
        if (child && isKindOf(child.get(), "QxSpatial"))
            node->addChild(static_cast<QxSpatial*>(child.get()), value);
    }
    return true;
}
