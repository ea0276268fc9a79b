#pragma once

#include "foundation/QxRefCounted.h"

class QxCamera2;
class QxDrawList;
class QxIntersector;
class QxNodeVisitor;
class QxSpatial;

// A bin of the visuals the cull collects for one frame, drawn in the bin's order. Between two culls a bin
// keeps the visuals of the last one, so that picking tests exactly what was drawn. Main thread only.
class QxRenderBin : public QxRefCounted
{
public:
    ~QxRenderBin() override;

    // Appends a visual for this frame; the camera serves bins that key their items on depth.
    virtual void add(QxSpatial* visual, QxCamera2* camera) = 0;
    // Drops this frame's items.
    virtual void reset();
    // Appends the items to the frame's draw list, in the bin's order.
    virtual void draw(QxDrawList& drawList) = 0;
    // Offers every item to the intersector, in the bin's drawing order.
    virtual void intersect(QxIntersector& intersector) = 0;
    // Every item accepts the visitor, in the bin's drawing order: picking among what was drawn.
    virtual void accept(QxNodeVisitor& visitor) = 0;
};
