#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <set>

class QxModel;
class QxRenderBatch;
class QxRenderBin;
class QxSpatial;
class QxVisual;

// Runs a geometric test over the triangles of the visuals it is given, one visual at a time: intersectBin
// offers it a render bin's drawables, and intersect visitors (scene/QxIntersectVisitor.h) for each visual
// of a graph. Subclasses supply the triangle test and keep what
// they find. A local object that lives for one query; main thread only.
//
// The triangles are those of qxWalkTriangles (renderer/QxTriangleWalk.h): lists, strips and fans, strip
// triangles keeping the strip's winding.
class QxIntersector
{
public:
    // Accepts every visual.
    QxIntersector();
    // Accepts the visuals carrying at least one of these tag ids; an empty set accepts none.
    explicit QxIntersector(const std::set<std::uint32_t>& tags);
    QxIntersector(const QxIntersector&) = delete;
    QxIntersector& operator=(const QxIntersector&) = delete;
    virtual ~QxIntersector();

    // Nodes that are not visuals with a model are ignored.
    virtual void intersect(QxSpatial* node);
    // intersect() for every item of the bin, in its drawing order: picking among what was drawn.
    void intersectBin(QxRenderBin& bin);
    // Walks every render batch of the model in order, with the geometry index set to the batch's position.
    virtual void intersectGeometries(QxModel* model);
    virtual void intersectGeometry(QxRenderBatch* batch);
    // The three corners of one triangle, three floats each, in the visual's own frame. getPrimitiveIndex()
    // is the triangle's number in the current batch during the call.
    virtual void intersectTriangle(const float* a, const float* b, const float* c) = 0;

    bool acceptsAll() const { return mAcceptAll; }
    const std::set<std::uint32_t>& getAcceptedTags() const { return mTags; }
    bool accepts(const QxSpatial& node) const;
    int getGeometryIndex() const { return mGeometryIndex; }
    int getPrimitiveIndex() const { return mPrimitiveIndex; }

protected:
    std::set<std::uint32_t> mTags;
    bool mAcceptAll;
    // The visual whose model is being walked.
    QxRefPtr<QxVisual> mVisual;
    int mGeometryIndex = -1;
    int mPrimitiveIndex = 0;
};
