#pragma once

#include "foundation/QxRefCounted.h"

class QxBound;
class QxTransform;
class QxUpdateVisitor;

// One step of a node's transformer stack (an orientation constraint, a camera-facing turn, a constant
// screen size, an anchor offset, a bobbing...). Main thread only.
class QxNodeTransformer : public QxRefCounted
{
public:
    // Widens or moves the node's bound for this step; true when it changed it.
    virtual bool updateBound(QxBound* bound) = 0;
    // Applies the step to `transform`, the local transform accumulated by the steps before it; `world` is
    // the world transform before this step. `force`: an earlier step or the stack itself changed.
    // `transformChanged`: the node's world transform was marked dirty since it was last drawn. True when the
    // step's result differs from last time; the stack then recomputes the steps after it.
    virtual bool update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor, bool force,
                        bool transformChanged) = 0;
    // Whether the step would change something at an update where the camera stood still and its node stayed
    // clean (see QxSpatialCallback::hasPendingWork). A step that does not say keeps its node visited.
    virtual bool hasPendingWork() const { return true; }
};
