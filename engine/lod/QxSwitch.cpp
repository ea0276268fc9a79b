/*
 * Keeps one on or off value beside each child of a group and lets only the children that are on
 * shape its bounds and active traversals. The structural methods let the base class change the
 * child list first and then adjust the values at the same index. Changing a value marks the bounds
 * dirty; they are rebuilt later, local bound first, then world bound, then update bound.
 */
#include "lod/QxSwitch.h"

#include "bounds/QxBound.h"
#include "bounds/QxBoundingSphere.h"
#include "scene/QxNodeVisitor.h"
#include "transforms/QxTransform.h"

#include <cassert>

QxSwitch::QxSwitch() = default;

QxSwitch::QxSwitch(const QxSwitch& other)
    : QxNode(other), mValues(other.mValues), mNewChildValue(other.mNewChildValue)
{}

QxSpatial* QxSwitch::clone() const
{
    return new QxSwitch(*this);
}

void QxSwitch::accept(QxNodeVisitor& visitor)
{
    visitor.apply(*this);
}

int QxSwitch::addChild(QxSpatial* child)
{
    int index = QxNode::addChild(child);
    // The values grow only if the child list has outgrown them, and a refused child (-1) adds
    // none.
    if (index != -1 && mChildren.size() > mValues.size())
        mValues.resize(mChildren.size(), mNewChildValue);
    return index;
}

// The other overload first gives the child the default value, which is then replaced at the
// returned index.
int QxSwitch::addChild(QxSpatial* child, bool value)
{
    int index = addChild(child);
    if (index != -1)
        mValues[static_cast<size_t>(index)] = value;
    return index;
}

bool QxSwitch::insertChild(QxSpatial* child, int index)
{
    size_t before = mChildren.size();
    if (index == -1 || index == static_cast<int>(before))
        return QxNode::insertChild(child, index);
    if (!QxNode::insertChild(child, index))
        return false;
    // Missing values are filled in first, since the insertion below needs its position to lie
    // within the vector.
    if (mValues.size() < before)
        mValues.resize(before, mNewChildValue);
    // Later values move up with their children: inserting at 1 into (on, off) with a default of on
    // gives (on, on, off).
    mValues.insert(mValues.begin() + index, mNewChildValue);
    return true;
}

int QxSwitch::removeChild(QxSpatial* child)
{
    int index = QxNode::removeChild(child);
    if (index != -1 && static_cast<size_t>(index) < mValues.size())
        mValues.erase(mValues.begin() + index);
    return index;
}

QxRefPtr<QxSpatial> QxSwitch::removeChildAt(int index)
{
    size_t before = mChildren.size();
    QxRefPtr<QxSpatial> removed = QxNode::removeChildAt(index);
    // A removed null entry loses its value as well, or the later values would shift onto other children.
    if (mChildren.size() < before && static_cast<size_t>(index) < mValues.size())
        mValues.erase(mValues.begin() + index);
    return removed;
}

void QxSwitch::markValuesChanged()
{
    setWorldBoundDirty(true, true);
    setBoundDirty(true, true);
}

void QxSwitch::setValue(unsigned index, bool on)
{
    // Checked by an assertion only, so callers must pass a valid index in builds without
    // assertions too.
    assert(index < mValues.size());
    if (mValues[index] == on)
        return;
    mValues[index] = on;
    markValuesChanged();
}

bool QxSwitch::getValue(unsigned index) const
{
    assert(index < mValues.size());
    return mValues[index];
}

void QxSwitch::setValues(const std::vector<bool>& values)
{
    // The size is not compared with the child count. Children past the end of the values count as
    // off in traversals and bounds.
    mValues = values;
    markValuesChanged();
}

void QxSwitch::collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list)
{
    if (visitor.getTraversalMode() == QxNodeVisitor::eTraverseAllChildren) {
        QxNode::collectChildren(visitor, list);
        return;
    }
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i] && i < mValues.size() && mValues[i])
            list.push_back(mChildren[i].get());
}

bool QxSwitch::enter(QxNodeVisitor& visitor)
{
    return visitor.enter(*this);
}

void QxSwitch::leave(QxNodeVisitor& visitor)
{
    visitor.leave(*this);
}

void QxSwitch::updateWorldBound()
{
    if (!isWorldBoundDirty())
        return;
    QxRefPtr<QxBound> local(new QxBoundingSphere());
    bool first = true;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        const QxRefPtr<QxSpatial>& child = mChildren[i];
        if (!child || i >= mValues.size() || !mValues[i] || !child->getLocalBound())
            continue;
        // Works on a clone, because the transform into the switch's space must not alter the
        // child's own bound.
        QxRefPtr<QxBound> bound(child->getLocalBound()->clone());
        bound->transform(child->getLocalTransform());
        // The first bound replaces the default sphere instead of expanding it, so that the sphere
        // adds nothing to the result. It stays only when no child contributes.
        if (first)
            local = bound;
        else
            local->expand(*bound);
        first = false;
    }
    setLocalBound(local.get());
    // Cloned again so that the local bound stays in local space while the copy is moved to world
    // space.
    QxBound* world = local->clone();
    world->transform(getWorldTransform());
    setWorldBound(world);
    setLocalBoundDirty(false, true);
    setWorldBoundDirty(false, true);
}

void QxSwitch::computeUpdateBound()
{
    if (!isUpdateBoundDirty())
        return;
    // The world bound must be current before it is copied. The copy keeps later changes to one
    // bound out of the other.
    if (isWorldBoundDirty())
        updateWorldBound();
    setUpdateBound(getWorldBound() ? getWorldBound()->clone() : nullptr);
    setUpdateBoundDirty(false);
}
