/*
 * Turns a node by an animatable quaternion. The target installed on the node receives the values,
 * and the apply methods read the current rotation from it. The bound takes a different path when
 * the target lists several values, because the current rotation then stands for only one moment of
 * the animation.
 */
#include "animation/QxStackedQuaternion.h"

#include "animation/QxQuatAnimationTarget.h"
#include "bounds/QxBound.h"
#include "scene/QxSpatial.h"
#include "transforms/QxTransform.h"

QxStackedQuaternion::QxStackedQuaternion() : mValue(new QxQuatAnimationTarget())
{
    mValue->setBaseValue(QxAnimationValue::fromQuat(QxQuatf()));
}

// Copies the target too, so a clone can be animated independently.
QxStackedQuaternion::QxStackedQuaternion(const QxStackedQuaternion& other)
    : QxStackedElement(other), mValue(new QxQuatAnimationTarget(*other.mValue))
{}

QxStackedQuaternion::~QxStackedQuaternion() = default;

void QxStackedQuaternion::applyToTransform(QxTransform& transform) const
{
    const QxQuatf& q = mValue->getQuaternion();
    if (q.isIdentity())
        return;
    QxTransform rotation;
    rotation.setRotation(q);
    transform = transform * rotation;
}

void QxStackedQuaternion::applyToBound(QxBound& bound) const
{
    // Between two listed rotations the node passes through orientations that neither covers. For
    // turns of 0 and 90 degrees, a bound made from those two alone could miss the node at 45, so
    // the bound is made independent of rotation instead.
    if (mValue->getValues().size() >= 2) {
        bound.centerOnOrigin();
        return;
    }
    const QxQuatf& q = mValue->getQuaternion();
    if (q.isIdentity())
        return;
    QxTransform rotation;
    rotation.setRotation(q);
    bound.transform(rotation);
}

QxStackedElement* QxStackedQuaternion::clone() const
{
    return new QxStackedQuaternion(*this);
}

void QxStackedQuaternion::install(QxSpatial* spatial)
{
    if (spatial)
        spatial->setAnimationTarget(getName(), mValue.get());
}

void QxStackedQuaternion::uninstall(QxSpatial* spatial)
{
    if (spatial)
        spatial->removeAnimationTarget(getName());
}

bool QxStackedQuaternion::isChanged() const
{
    return mValue->isChanged();
}

void QxStackedQuaternion::clearChanged()
{
    mValue->clearChanged();
}
