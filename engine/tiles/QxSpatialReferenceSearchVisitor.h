#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <list>
#include <map>
#include <tuple>

class QxRenderBatch;
class QxSpatialTagMap;

// One element (render batch) of a layer's loaded content: the value of the layer's name tag, the tile
// (the part id it was loaded with), the element's index within the part, and a fourth value carried along.
// Ordered by the first three as unsigned numbers, then the fourth as a signed one.
struct QxSpatialReferenceTarget
{
    uint32_t mTag = 0;
    uint32_t mTile = 0;
    uint32_t mElement = 0;
    int32_t mExtra = 0;

    friend bool operator<(const QxSpatialReferenceTarget& a, const QxSpatialReferenceTarget& b)
    {
        return std::make_tuple(a.mTag, a.mTile, a.mElement, a.mExtra) <
               std::make_tuple(b.mTag, b.mTile, b.mElement, b.mExtra);
    }
};

// The targets still sought below the node it is attached to, during a search.
class QxSpatialReferenceSearchContext : public QxSpatialContext
{
public:
    explicit QxSpatialReferenceSearchContext(const std::list<QxSpatialReferenceTarget>& targets = {});

    std::list<QxSpatialReferenceTarget>& getTargets() { return mTargets; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    QxSpatialReferenceSearchContext* asSpatialReferenceSearchContext() override { return this; }

private:
    std::list<QxSpatialReferenceTarget> mTargets;
};

// Finds the render batch that draws each target. Breadth first over all children: the targets travel down
// as search contexts; a group passes its context to its children and drops it when left; a quadtree tile
// (paged level of detail) passes each target only to its coarse child (the target's own tile) or its
// fine child (a tile above the target's), when it carries the target's layer tag; a drawable whose
// spatial-reference context (layer tag, part, first element f) covers a target's element e (f <= e <
// f + its batch count) reports its batch e - f. A target met twice keeps the last batch; a target met
// nowhere has no result. Every search context is gone when the search ends. Main thread.
//
// Use: attach(root); root.accept(visitor); getResults().
class QxSpatialReferenceSearchVisitor : public QxNodeVisitor
{
public:
    using Results = std::map<QxSpatialReferenceTarget, QxRefPtr<QxRenderBatch>>;

    // Takes the tags "QxSpatialReferenceSearchVisitor" and "spatialReference" from the map.
    QxSpatialReferenceSearchVisitor(const std::list<QxSpatialReferenceTarget>& targets, QxSpatialTagMap& tagMap);
    ~QxSpatialReferenceSearchVisitor() override;

    virtual const Results& getResults() const { return mResults; }
    // Gives the node a search context holding every target.
    virtual void attach(QxSpatial& node);

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    using QxNodeVisitor::leave;
    bool enter(QxNode& group) override;
    void leave(QxNode& group) override;
    bool enter(QxPagedLOD& node) override;
    void apply(QxVisual& visual) override;
    // Other leaves only drop the search context they were given.
    void apply(QxSpatial& spatial) override;

private:
    QxSpatialReferenceSearchContext* searchContextOf(const QxSpatial& node) const;

    QxSpatialTag mOwnTag;
    QxSpatialTag mReferenceTag;
    std::list<QxSpatialReferenceTarget> mTargets;
    Results mResults;
};
