/*
 * Records a node's placement in install() and writes it back in uninstall(), so the two are meant
 * to be called as a pair on the same node.
 */
#include "scene/QxTransformSnapshotContext.h"

#include "bounds/QxBoundingBox.h"
#include "scene/QxSpatial.h"
#include "transforms/QxTransform.h"

QxTransformSnapshotContext::QxTransformSnapshotContext() : mBox(new QxBoundingBox()), mTransform(new QxTransform())
{
    mBox->makeEmpty();
}

QxTransformSnapshotContext::~QxTransformSnapshotContext() = default;

QxSpatialContext* QxTransformSnapshotContext::clone() const
{
    // The contents are copied, not the pointers: a later install() on either context leaves the
    // other's snapshot alone.
    auto* copy = new QxTransformSnapshotContext();
    *copy->mBox = *mBox;
    *copy->mTransform = *mTransform;
    return copy;
}

void QxTransformSnapshotContext::install(QxSpatial* spatial, const QxSpatialTag&)
{
    if (!spatial)
        return;
    // A context installed again must not keep its earlier box; without a local bound the box stays
    // empty.
    mBox->makeEmpty();
    if (const QxBound* local = spatial->getLocalBound())
        mBox->expand(*local);
    *mTransform = spatial->getLocalTransform();
    // Moves the box into the parent's frame: with a translation of 5 alone, an x range of 0 to 2
    // becomes 5 to 7.
    mBox->transform(*mTransform);
}

void QxTransformSnapshotContext::uninstall(QxSpatial* spatial)
{
    if (!spatial)
        return;
    spatial->editLocalTransform() = *mTransform;
    spatial->setWorldTransformDirty(true, true);
}
