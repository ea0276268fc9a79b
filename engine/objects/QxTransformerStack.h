#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialCallback.h"
#include "transforms/QxTransform.h"

#include <cstdint>
#include <vector>

class QxNodeTransformer;

// Composes a node's local transform from steps that depend on the camera, during the update passes.
// Install it as both the update and the update-bound callback of its node. The node's own transform
// (the placement it had before the stack took over) is applied first, then the steps in order:
// local = steps x own transform.
//
// Each step's result is cached: after the first step that reports a change, the following steps are
// recomputed and the earlier ones are taken from the cache; when no step reports a change the node is left
// untouched, so a still camera leaves the scene graph clean. Main thread only.
class QxTransformerStack : public QxSpatialCallback
{
public:
    QxTransformerStack();
    ~QxTransformerStack() override;

    // Null is ignored. Every change of the list makes the next update recompute every step.
    void addTransformer(QxNodeTransformer* transformer);
    // An index equal to the count appends; a greater index or a null step is ignored.
    void insertTransformer(std::uint32_t index, QxNodeTransformer* transformer);
    // Ignored for an index not below the count.
    void removeTransformer(std::uint32_t index);
    std::uint32_t getNbTransformers() const { return static_cast<std::uint32_t>(mTransformers.size()); }
    // Null on an empty stack; no reference is taken.
    QxNodeTransformer* getFirstTransformer() const;
    QxNodeTransformer* getLastTransformer() const;

    // Update-bound callbacks only: asks the steps from the last to the first to widen the node's bound,
    // stopping at the first that changes it, and then marks the update bound dirty.
    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    // Update callbacks only: recomputes the steps and, when one changed, rewrites the node's local and world
    // transforms and reports the change to the visitor.
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;
    bool hasPendingWork() const override;
    // The stack, its stages' transforms and its steps.
    void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const override;

    // The node's own transform, as last taken from it.
    const QxTransform& getTransform() const { return mTransform; }

private:
    std::vector<QxRefPtr<QxNodeTransformer>> mTransformers;
    // Per step, its result (the local transform so far) and the world transform the next step is handed.
    // The last step's world transform is written to the node instead: nothing reads it from here.
    std::vector<QxTransform> mStageTransforms;
    std::vector<QxTransform> mStageWorldTransforms;
    QxTransform mTransform;
    // The matrix of the local transform the stack last wrote to its node: a different one was set by
    // someone else.
    QxMatrix4f mWrittenMatrix;
    bool mHasWritten = false;
    bool mDirty = true;
};
