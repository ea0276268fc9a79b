#pragma once

#include "foundation/QxRefCounted.h"

#include <cstddef>

class QxNode;
class QxSpatial;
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
    // For a walk that takes the group's batched children itself (the cull): asks the memory, without
    // waiting, for what a walk of the child will read, a few children before the walk reaches it. `index` is
    // the child's place among the group's children that the walk takes, null entries not counted (a hint:
    // a batch that finds no record there looks beside the child it found last). Reads nothing of the
    // child; may do nothing.
    virtual void fetchAhead(const QxSpatial* child, std::size_t index) = 0;
};
