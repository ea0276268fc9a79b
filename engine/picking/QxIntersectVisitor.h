#pragma once

#include "picking/QxIntersector.h"
#include "scene/QxNodeVisitor.h"

// A traversal that hands the visuals it reaches to its intersector side, depth first: the intersector
// walks their triangles (tags, render batches, triangle numbers) into intersectTriangle of the subclass,
// exactly as it does for a render bin's drawables. Visuals without a model are passed over; the others are
// tested when the visitor accepts all visuals or one of their tags is among its tags. Apply it with
// root.accept(visitor). Main thread only.
class QxIntersectVisitor : public QxNodeVisitor, public QxIntersector
{
public:
    // Tests every visual that has a model.
    explicit QxIntersectVisitor(int traversalMode);
    // Tests the visuals carrying one of these tag ids; an empty set tests none.
    QxIntersectVisitor(const std::set<std::uint32_t>& tags, int traversalMode);
    ~QxIntersectVisitor() override;

    using QxNodeVisitor::apply;
    // intersect(&visual).
    void apply(QxVisual& visual) override;
};
