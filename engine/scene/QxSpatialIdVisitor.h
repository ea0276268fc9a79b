#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialTag.h"

#include <cstdint>

// Finds the node whose context under a tag carries a given number (QxSpatialContext::getNumber), such as a
// tile by its tile number. Numbers grow with depth, so a group whose number is above the wanted one is not
// entered; the walk stops descending once a node is found. Breadth-first over all children: run it with
// root.accept(visitor). Visuals are never reported.
class QxSpatialIdVisitor : public QxNodeVisitor
{
public:
    QxSpatialIdVisitor(std::uint32_t id, const QxSpatialTag& tag);

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    bool enter(QxNode& node) override;
    void apply(QxSpatial& spatial) override;
    void apply(QxVisual& visual) override;

    // Null when none was found.
    QxSpatial* getFound() const { return mFound.get(); }

private:
    bool mayContain(const QxSpatial& spatial) const;
    void check(QxSpatial& spatial);

    QxSpatialTag mTag;
    std::uint32_t mId;
    QxRefPtr<QxSpatial> mFound;
};
