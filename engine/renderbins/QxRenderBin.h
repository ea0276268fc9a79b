#pragma once

#include "foundation/QxRefCounted.h"

#include <functional>

class QxDrawList;
class QxRenderCamera;
class QxRenderNode;

// A bin of the visuals the cull collects for one frame, drawn in the bin's order. Between two culls a bin
// keeps the visuals of the last one, so that picking tests exactly what was drawn. Main thread only.
class QxRenderBin : public QxRefCounted
{
public:
    ~QxRenderBin() override;

    // Appends a visual for this frame; the camera serves bins that key their items on depth.
    virtual void add(QxRenderNode* visual, const QxRenderCamera* camera) = 0;
    // Drops this frame's items.
    virtual void reset();
    // Appends the items to the frame's draw list, in the bin's order.
    virtual void draw(QxDrawList& drawList) = 0;
    // Hands every item to the function, in the bin's drawing order: picking among what was drawn
    // (QxIntersector::intersectBin). The function must not add to or reset the bin.
    virtual void forEach(const std::function<void(QxRenderNode&)>& function) = 0;
};
