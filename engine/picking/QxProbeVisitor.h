#pragma once

#include "foundation/QxMatrix.h"
#include "foundation/QxVector.h"
#include "picking/QxIntersectVisitor.h"
#include "scene/QxSpatialTag.h"

// Drops a vertical probe at a point into the visuals carrying one of the accepted tags and hands every
// surface found above or below it to the subclass, which keeps what it wants. Only groups and visuals whose
// world bound contains the point in the horizontal plane are looked into. The point is brought into each
// visual's own frame for the triangle test (which uses x and y only, so transforms are expected to keep z
// vertical); heights are handed on in world coordinates. Apply it with root.accept(probe) on a graph whose
// world bounds and transforms are up to date. Main thread only.
class QxProbeVisitor : public QxIntersectVisitor
{
public:
    // World coordinates.
    QxProbeVisitor(const QxVec3f& point, const std::set<std::uint32_t>& tags);
    ~QxProbeVisitor() override;

    using QxIntersectVisitor::apply;
    using QxIntersectVisitor::enter;
    bool enter(QxNode& node) override;
    void apply(QxVisual& visual) override;
    void intersectTriangle(const float* a, const float* b, const float* c) override;

    const QxVec3f& getPoint() const { return mPoint; }

protected:
    // Before the visual's triangles are walked.
    virtual void beginVisual(QxVisual& visual);
    // Whether triangles facing down (clockwise seen from above) are surfaces too.
    virtual bool acceptsDownwardFaces() const = 0;
    // One surface under or over the point: whether it faces up, its height (world z).
    virtual void addHit(bool facingUp, float height) = 0;

    // The size of the node's layout cell, the tile its context under the layout tag names: four times the
    // first half-extent of the tile's bound. False, and `size` untouched, when the node has no such context.
    static bool findCellSize(const QxSpatial& node, const QxSpatialTag& layoutTag, float& size);

    QxVec3f mPoint;
    QxVec3f mLocalPoint;

private:
    // The visual's world matrix, for the heights; null for the identity.
    const QxMatrix4f* mWorld = nullptr;
};
