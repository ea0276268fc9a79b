/*
 * Keeps a sphere as a centre and a radius, where -1 means empty and infinity means infinite.
 * expand() handles infinite bounds and then lets the other bound grow this sphere through its
 * expandSphere(). The expandSphere() and expandBox() here do the same for a target handed to them,
 * which an empty sphere leaves unchanged and which takes on this sphere's bounds if it is empty
 * itself.
 */
#include "scene/QxBoundingSphere.h"

#include "scene/QxBoundingBox.h"
#include "scene/QxTransform.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace {
const float kInfinity = std::numeric_limits<float>::infinity();
}

QxBoundingSphere::QxBoundingSphere() = default;

QxBoundingSphere::QxBoundingSphere(const QxVec3f& center, float radius)
    : mCenter(center), mRadius(radius)
{
}

QxBoundingSphere::QxBoundingSphere(const QxBoundingSphere& other)
    : QxBound(other), mCenter(other.mCenter), mRadius(other.mRadius)
{
}

QxBoundingSphere& QxBoundingSphere::operator=(const QxBoundingSphere& other)
{
    mCenter = other.mCenter;
    mRadius = other.mRadius;
    return *this;
}

void QxBoundingSphere::makeEmpty()
{
    mCenter = QxVec3f();
    mRadius = -1.0f;
}

void QxBoundingSphere::makeInfinite()
{
    mCenter = QxVec3f();
    mRadius = kInfinity;
}

QxBound* QxBoundingSphere::clone() const
{
    return new QxBoundingSphere(*this);
}

bool QxBoundingSphere::isValid() const
{
    // Compared with a tolerance around the -1 set by makeEmpty(). Radius 0, a point, is valid.
    return std::fabs(mRadius + 1.0f) >= 0.000001f;
}

bool QxBoundingSphere::isInfinite() const
{
    return mRadius >= kInfinity;
}

void QxBoundingSphere::expand(const QxBound& other)
{
    if (isInfinite())
        return;
    if (other.isInfinite()) {
        makeInfinite();
        return;
    }
    other.expandSphere(*this);
}

void QxBoundingSphere::expandSphere(QxBoundingSphere& target) const
{
    if (!isValid())
        return;
    if (!target.isValid()) {
        target = *this;
        return;
    }
    QxVec3f d = mCenter - target.mCenter;
    float dist2 = d.lengthSquared();
    float dr = mRadius - target.mRadius;
    // The difference of the radii is at least the distance of the centres, so the larger sphere
    // already covers both.
    if (dr * dr >= dist2) {
        // One sphere contains the other.
        if (dr >= 0.0f)
            target = *this;
        return;
    }
    float dist = std::sqrt(dist2);
    // The centre moves along the line between the two so that both far sides are just touched. A
    // target at 0 with radius 1 and a sphere at 5 with radius 2 give centre 3 and radius 4, from
    // -1 to 7. The test avoids dividing by a distance near zero.
    if (dist > 0.000001f)
        target.mCenter += d * ((dr + dist) / (2.0f * dist));
    target.mRadius = (dist + mRadius + target.mRadius) * 0.5f;
}

void QxBoundingSphere::expandBox(QxBoundingBox& target) const
{
    if (!isValid())
        return;
    QxVec3f r(mRadius, mRadius, mRadius);
    if (!target.isValid()) {
        target.setCenter(mCenter);
        target.setExtent(r);
        return;
    }
    QxVec3f tmin = target.getMin(), tmax = target.getMax();
    QxVec3f smin = mCenter - r, smax = mCenter + r;
    QxVec3f min, max;
    for (int i = 0; i < 3; ++i) {
        min[i] = std::fmin(tmin[i], smin[i]);
        max[i] = std::fmax(tmax[i], smax[i]);
    }
    target.setMinMax(min, max);
}

QxBound& QxBoundingSphere::transform(const QxTransform& transform)
{
    // Scaling the -1 of an empty sphere would produce a radius that isValid() accepts.
    if (!isValid())
        return *this;
    mCenter = QxTransform::transformPoint(transform.getMatrix(), mCenter);
    // A sphere has one radius for all axes, so a single factor is applied.
    mRadius *= transform.getMaxScale();
    return *this;
}

std::string QxBoundingSphere::toString() const
{
    std::ostringstream out;
    out << "(center: {" << mCenter[0] << ", " << mCenter[1] << ", " << mCenter[2] << "}, radius: " << mRadius << ")";
    return out.str();
}
