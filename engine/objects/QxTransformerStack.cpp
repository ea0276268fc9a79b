#include "objects/QxTransformerStack.h"

#include "scene/QxNode.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxNodeTransformer.h"

#include <algorithm>

QxTransformerStack::QxTransformerStack() = default;

QxTransformerStack::~QxTransformerStack()
{
    mTransformers.clear();
    mStageTransforms.clear();
    mStageWorldTransforms.clear();
}

void QxTransformerStack::addTransformer(QxNodeTransformer* transformer)
{
    insertTransformer(getNbTransformers(), transformer);
}

void QxTransformerStack::insertTransformer(std::uint32_t index, QxNodeTransformer* transformer)
{
    if (!transformer || index > mTransformers.size())
        return;
    mTransformers.insert(mTransformers.begin() + index, QxRefPtr<QxNodeTransformer>(transformer));
    mStageTransforms.insert(mStageTransforms.begin() + index, QxTransform());
    mStageWorldTransforms.insert(mStageWorldTransforms.begin() + index, QxTransform());
    mDirty = true;
    wakeUpdatePass();
}

void QxTransformerStack::removeTransformer(std::uint32_t index)
{
    if (index >= mTransformers.size())
        return;
    mTransformers.erase(mTransformers.begin() + index);
    mStageTransforms.erase(mStageTransforms.begin() + index);
    mStageWorldTransforms.erase(mStageWorldTransforms.begin() + index);
    mDirty = true;
    wakeUpdatePass();
}

bool QxTransformerStack::hasPendingWork() const
{
    return mDirty || std::any_of(mTransformers.begin(), mTransformers.end(),
                                 [](const QxRefPtr<QxNodeTransformer>& step) { return step->hasPendingWork(); });
}

void QxTransformerStack::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    QxSpatial::addWalkData(this, sizeof(*this), out, count, capacity);
    for (const QxTransform& stage : mStageTransforms)
        QxSpatial::addWalkData(&stage, 192, out, count, capacity);
    for (const QxTransform& stage : mStageWorldTransforms)
        QxSpatial::addWalkData(&stage, 192, out, count, capacity);
    for (const QxRefPtr<QxNodeTransformer>& step : mTransformers)
        QxSpatial::addWalkData(step.get(), 256, out, count, capacity);
}

QxNodeTransformer* QxTransformerStack::getFirstTransformer() const
{
    return mTransformers.empty() ? nullptr : mTransformers.front().get();
}

QxNodeTransformer* QxTransformerStack::getLastTransformer() const
{
    return mTransformers.empty() ? nullptr : mTransformers.back().get();
}

void QxTransformerStack::notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor*)
{
    if (type != QxSpatial::eUpdateBoundCallback || !spatial)
        return;
    QxBound* bound = spatial->getBound();
    for (auto step = mTransformers.rbegin(); step != mTransformers.rend(); ++step)
        if ((*step)->updateBound(bound)) {
            spatial->setUpdateBoundDirty(true);
            return;
        }
}

void QxTransformerStack::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor)
{
    if (type != QxSpatial::eUpdateCallback || !spatial)
        return;
    // The node's own transform is whatever its local transform holds when that is not the stack's last
    // result. Watching the world-transform flag instead would miss a placement set before the first update
    // (the transform pass clears the flag first) and would mistake the stack's own result for a placement
    // when a parent moves.
    if (!mHasWritten || !(spatial->getLocalTransform().getMatrix() == mWrittenMatrix))
        mTransform = spatial->getLocalTransform();

    const QxSpatial* parent = spatial->getParent();
    const QxTransform& parentWorld = parent ? parent->getWorldTransform() : QxTransform::identity();
    QxTransform local;
    const QxTransform* world = &parentWorld;
    bool changed = mDirty;
    const size_t count = mTransformers.size();
    for (size_t i = 0; i < count; ++i) {
        const bool stepChanged =
            mTransformers[i]->update(*world, local, visitor, changed, spatial->isTransformChanged());
        changed = changed || stepChanged;
        const bool last = i + 1 == count;
        if (changed) {
            mStageTransforms[i] = local;
            if (!last)
                mStageWorldTransforms[i].setProduct(parentWorld, local);
        } else if (!last) {
            // Unchanged so far: the next step starts from this one's last result. After the last step an
            // unchanged stack returns below without reading it.
            local = mStageTransforms[i];
        }
        world = &mStageWorldTransforms[i];
    }
    if (!changed)
        return;

    mDirty = false;
    // The world transform before the own transform, as the last stage's would be: parent world x local.
    QxTransform& nodeWorld = spatial->editWorldTransform();
    if (count != 0)
        nodeWorld.setProduct(parentWorld, local);
    else
        nodeWorld = parentWorld;
    nodeWorld.setProduct(nodeWorld, mTransform);
    QxTransform& nodeLocal = spatial->editLocalTransform();
    nodeLocal.setProduct(local, mTransform);
    mWrittenMatrix = nodeLocal.getMatrix();
    mHasWritten = true;
    spatial->setWorldTransformDirty(false, true);
    if (QxNode* node = spatial->asNode()) {
        for (const QxRefPtr<QxSpatial>& child : node->getChildren())
            if (child)
                child->setWorldTransformDirty(true, false);
        // A group's content in its own frame does not move with its local transform: only its world bound,
        // and the bounds of its ancestors (editLocalTransform marked those), are to be rebuilt. Rebuilding
        // the local bound as well would merge the children's again at every frame the camera moves.
        spatial->setWorldBoundDirty(true, true);
    } else {
        spatial->setLocalBoundDirty(true, true);
    }
    if (visitor)
        visitor->setChanged();
}
