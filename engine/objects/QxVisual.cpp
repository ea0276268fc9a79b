/*
 * Shows a model and keeps its bounds up to date on demand. The local bound comes from the model;
 * the local transform turns it into the bound, and the parent's world transform turns that into
 * the update bound. The world bound is made directly from the local bound and the node's world
 * transform. Each update returns at once when its flag is clean and otherwise refreshes what it
 * depends on first.
 */
#include "objects/QxVisual.h"

#include "bounds/QxBound.h"
#include "renderer/QxModel.h"
#include "scene/QxNodeVisitor.h"
#include "transforms/QxTransform.h"

QxVisual::QxVisual() = default;

QxVisual::QxVisual(QxModel* model) : mModel(model) {}

QxVisual::QxVisual(const QxVisual& other) : QxSpatial(other)
{
    // The copy's model is its own, down to the technique instances, so that the copy's shader values and
    // samplers change without touching the source's; geometries stay shared.
    if (other.mModel)
        mModel = new QxModel(*other.mModel);
}

QxVisual::~QxVisual() = default;

QxSpatial* QxVisual::clone() const
{
    return new QxVisual(*this);
}

void QxVisual::accept(QxNodeVisitor& visitor)
{
    // The overload is picked by this class, so a visitor reaches its handling of visuals without a
    // type test.
    visitor.apply(*this);
}

void QxVisual::setModel(QxModel* model)
{
    mModel = model;
}

void QxVisual::setLocalBoundDirty(bool dirty, bool propagate)
{
    QxSpatial::setLocalBoundDirty(dirty, propagate);
    if (dirty)
        setBoundDirty(true, true);
}

void QxVisual::updateLocalBound()
{
    if (!isLocalBoundDirty())
        return;
    if (getLocalBound())
        getLocalBound()->expandByModel(mModel.get());
    // Clearing the flag does not mark the bound stale again, since the override above does that
    // only when dirty is true.
    setLocalBoundDirty(false, true);
}

void QxVisual::updateWorldBound()
{
    if (!isWorldBoundDirty())
        return;
    updateLocalBound();
    if (getLocalBound()) {
        // Starts from the local bound rather than the last world bound, so that transforms do not
        // pile up from one update to the next.
        QxBound* world = QxBound::reuseOrClone(getWorldBound(), *getLocalBound());
        world->transform(getWorldTransform());
        setWorldBound(world);
    }
    setWorldBoundDirty(false, true);
}

void QxVisual::updateBound()
{
    if (!isBoundDirty())
        return;
    if (isLocalBoundDirty())
        updateLocalBound();
    if (getLocalBound()) {
        QxBound* bound = QxBound::reuseOrClone(getBound(), *getLocalBound());
        bound->transform(getLocalTransform());
        setBound(bound);
    }
    setBoundDirty(false, true);
    // The update bound is made from this bound, so it is now out of date too.
    setUpdateBoundDirty(true);
}

void QxVisual::computeUpdateBound()
{
    if (!isUpdateBoundDirty())
        return;
    if (isBoundDirty())
        updateBound();
    QxSpatial* parent = getParent();
    if (isWorldTransformDirty()) {
        if (parent)
            editWorldTransform().setProduct(parent->getWorldTransform(), getLocalTransform());
        else
            editWorldTransform() = getLocalTransform();
        setWorldTransformDirty(false, true);
    }
    if (getBound()) {
        QxBound* bound = QxBound::reuseOrClone(getUpdateBound(), *getBound());
        // The bound is already in the parent's frame, so only the parent's transform is applied.
        // With a local shift of 2 and a parent shift of 10, a centre at 0 goes to 2 and then 12;
        // the node's own world transform would count the local shift twice and give 14.
        if (parent)
            bound->transform(parent->getWorldTransform());
        setUpdateBound(bound);
    }
    // Cleared last, because updateBound above sets this flag again.
    setUpdateBoundDirty(false);
}
