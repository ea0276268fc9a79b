#pragma once

#include "foundation/QxRefCounted.h"
#include "scene/QxSpatial.h"

#include <cstddef>
#include <cstdint>

class QxNodeVisitor;
class QxUpdateVisitor;

// A callback run by the renderer's passes on the node it is registered with: the update pass calls
// notifyUpdate for update callbacks, the bound pass notifyUpdateBound for update-bound callbacks.
//
// Idle ticks: while the camera stands still, the update pass only visits the nodes that have work (their
// own, or in their subtree) and those whose flags are dirty. A node has work while one of its update
// callbacks says it has some after it ran (hasPendingWork), so a callback that only reacts to the camera,
// to its node's dirty flags, or to changes that wake the pass (wakeUpdatePass) leaves the node idle once its
// work is done. A kind that does not say keeps its node visited at every tick, as every node once was.
class QxSpatialCallback : public QxRefCounted
{
public:
    virtual void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) = 0;
    virtual void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) = 0;
    // Asked after notifyUpdate: whether the callback would still do something at a later tick where the
    // camera stood still, its node stayed clean and nothing woke the pass.
    virtual bool hasPendingWork() const { return true; }
    // What the callback reads when it runs, as QxSpatial::collectWalkData gives it: its own first line here;
    // a kind that reads more of itself or of objects it points to says so (QxSpatial::addWalkData).
    virtual void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const;

    // A change the scene graph's flags do not show (an animated value written, a callback's setting) that
    // some callback reacts to: the next update pass visits every node again. Any thread.
    static void wakeUpdatePass();
    // Grows at each wake: a pass that saw the same count before it started may skip the idle nodes.
    static unsigned long getUpdateWakeCount();
};
