#pragma once

#include "foundation/QxRefCounted.h"

class QxNode;
class QxTransformUpdateVisitor;
class QxUpdateVisitor;

// A group's own walk of some of its children in the two update passes, in one loop over them instead of the
// passes' generic visit of each. The children it takes are marked batched (QxSpatial::setBatched); the
// viewer's passes hand the group to its batch when they enter the group, and then skip those children. A
// batch leaves every node exactly as the passes' own walk would, so that whatever reads the scene graph
// after the passes (the cull, picking, probes) sees no difference. Main thread.
class QxChildBatch : public QxRefCounted
{
public:
    // Called from the pass's enter of `group`, once the pass has decided to walk its children and before it
    // does.
    virtual void runTransformPass(QxNode& group, QxTransformUpdateVisitor& visitor) = 0;
    virtual void runUpdatePass(QxNode& group, QxUpdateVisitor& visitor) = 0;
};
