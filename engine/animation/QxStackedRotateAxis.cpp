/*
 * Turns a node about an animatable axis by an animatable angle in radians. Axis and angle are
 * separate targets, installed under two names, so either can be animated alone. The transform is
 * composed through a quaternion, while the bound of an element without listed values is turned by
 * a matrix from fromAxisAngle(). Both paths read the current axis and angle and must describe the
 * same rotation.
 */
#include "animation/QxStackedRotateAxis.h"

#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBound.h"
#include "scene/QxSpatial.h"
#include "transforms/QxTransform.h"

#include <cmath>

namespace {

// Rotation by `angle` radians about `axis`, which is not normalised; the identity for angle 0.
QxMatrix3f fromAxisAngle(const QxVec3f& a, float angle)
{
    QxMatrix3f m;
    if (angle == 0.0f)
        return m;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    // A quarter turn about (0, 0, 1) has s = 1, c = 0 and t = 1, giving about {0, 1, 0, -1, 0, 0,
    // 0, 0, 1} in storage order.
    const float entries[9] = {
        a.x() * a.x() * t + c,         a.x() * a.y() * t + a.z() * s, a.x() * a.z() * t - a.y() * s,
        a.x() * a.y() * t - a.z() * s, a.y() * a.y() * t + c,         a.y() * a.z() * t + a.x() * s,
        a.x() * a.z() * t + a.y() * s, a.y() * a.z() * t - a.x() * s, a.z() * a.z() * t + c};
    return QxMatrix3f(entries);
}

} // namespace

QxStackedRotateAxis::QxStackedRotateAxis()
    : mAxis(new QxVec3AnimationTarget()), mAngle(new QxFloatAnimationTarget())
{
    // A new element turns by 0 about z, which leaves the transform's rotation as it was.
    mAxis->setValue(QxAnimationValue::fromVec3(QxVec3f(0.0f, 0.0f, 1.0f)));
    mAngle->setValue(QxAnimationValue::fromFloat(0.0f));
}

QxStackedRotateAxis::QxStackedRotateAxis(const QxStackedRotateAxis& other)
    : QxStackedElement(other), mAxis(new QxVec3AnimationTarget(*other.mAxis)),
      mAngle(new QxFloatAnimationTarget(*other.mAngle))
{}

QxStackedRotateAxis::~QxStackedRotateAxis() = default;

void QxStackedRotateAxis::applyToTransform(QxTransform& transform) const
{
    const QxVec3f& a = mAxis->getVector();
    const float half = -mAngle->getFloat() / 2.0f;
    const float s = std::sin(half);
    QxQuatf q(a.x() * s, a.y() * s, a.z() * s, std::cos(half));
    const float length = q.length();
    // Normalising keeps scale out of the matrix but does not cancel the axis length in the angle:
    // for a quarter turn, axis (0, 0, 2) gives about 127 degrees. The axis is therefore expected
    // to have length 1.
    q = QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
    // The quaternion constructor of the matrix writes the inverse rotation, hence the negated angle.
    const QxMatrix4f product = transform.getMatrix() * QxMatrix4f(q);
    transform.setMatrix(product);
    transform.setTranslation(QxVec3f(product[12], product[13], product[14]));
}

void QxStackedRotateAxis::applyToBound(QxBound& bound) const
{
    // A list on either target is enough, since a changing axis or a changing angle alone already
    // takes the node through other orientations.
    if (!mAxis->getValues().empty() || !mAngle->getValues().empty()) {
        bound.centerOnOrigin();
        return;
    }
    QxTransform rotation;
    rotation.setRotation(fromAxisAngle(mAxis->getVector(), mAngle->getFloat()));
    bound.transform(rotation);
}

QxStackedElement* QxStackedRotateAxis::clone() const
{
    return new QxStackedRotateAxis(*this);
}

void QxStackedRotateAxis::install(QxSpatial* spatial)
{
    if (!spatial)
        return;
    // An element named "spin" puts its axis under "spin.axis" and its angle under "spin".
    // uninstall() rebuilds both names from the current name, so it must not change in between.
    spatial->setAnimationTarget(getName() + ".axis", mAxis.get());
    spatial->setAnimationTarget(getName(), mAngle.get());
}

void QxStackedRotateAxis::uninstall(QxSpatial* spatial)
{
    if (!spatial)
        return;
    spatial->removeAnimationTarget(getName() + ".axis");
    spatial->removeAnimationTarget(getName());
}

bool QxStackedRotateAxis::isChanged() const
{
    // A write to either target changes the rotation, so one flag suffices here, while
    // clearChanged() has to reset both.
    return mAxis->isChanged() || mAngle->isChanged();
}

void QxStackedRotateAxis::clearChanged()
{
    mAxis->clearChanged();
    mAngle->clearChanged();
}
