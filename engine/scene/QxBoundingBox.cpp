/*
 * Keeps an axis-aligned box as a centre and a half-size extent, and codes two special states in
 * the extent: a negative axis means empty, infinity on all three means infinite. expand() settles
 * the infinite cases and then calls back into the other bound, whose type thereby picks the merge.
 * expandBox() and expandSphere() are the receiving side of that call: they change the target, not
 * this box, and leave infinite bounds to expand().
 */
#include "scene/QxBoundingBox.h"

#include "scene/QxBoundingSphere.h"
#include "scene/QxTransform.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace {
const float kInfinity = std::numeric_limits<float>::infinity();
}

QxBoundingBox::QxBoundingBox() = default;

QxBoundingBox::QxBoundingBox(const QxVec3f& center, const QxVec3f& extent)
    : mCenter(center), mExtent(extent)
{
}

QxBoundingBox::QxBoundingBox(const QxBoundingBox& other)
    : QxBound(other), mCenter(other.mCenter), mExtent(other.mExtent)
{
}

QxBoundingBox& QxBoundingBox::operator=(const QxBoundingBox& other)
{
    // Only the two values are copied; the QxBound part of the target stays as it is.
    mCenter = other.mCenter;
    mExtent = other.mExtent;
    return *this;
}

void QxBoundingBox::setMinMax(const QxVec3f& min, const QxVec3f& max)
{
    // Corners 2 and 6 on an axis give centre 4 and extent 2. A minimum above the maximum gives a
    // negative extent, which isValid() reports as empty.
    mCenter = (min + max) * 0.5f;
    mExtent = (max - min) * 0.5f;
}

void QxBoundingBox::makeEmpty()
{
    mCenter = QxVec3f();
    mExtent = QxVec3f(-1.0f, -1.0f, -1.0f);
}

void QxBoundingBox::makeInfinite()
{
    mCenter = QxVec3f();
    mExtent = QxVec3f(kInfinity, kInfinity, kInfinity);
}

QxBound* QxBoundingBox::clone() const
{
    // The new object belongs to the caller.
    return new QxBoundingBox(*this);
}

bool QxBoundingBox::isValid() const
{
    // A zero extent is valid, so a single point or a flat box is not empty.
    return std::fmin(mExtent[0], std::fmin(mExtent[1], mExtent[2])) >= 0.0f;
}

bool QxBoundingBox::isInfinite() const
{
    return mExtent[0] >= kInfinity && mExtent[1] >= kInfinity && mExtent[2] >= kInfinity;
}

void QxBoundingBox::expand(const QxBound& other)
{
    if (isInfinite())
        return;
    // Must come before the merge: corners at minus and plus infinity would add up to a NaN centre
    // in setMinMax().
    if (other.isInfinite()) {
        makeInfinite();
        return;
    }
    other.expandBox(*this);
}

void QxBoundingBox::expandBox(QxBoundingBox& target) const
{
    if (!isValid())
        return;
    // An empty target is replaced, not merged, since its centre and its extent of -1 would pull
    // space around the origin into the result.
    if (!target.isValid()) {
        target = *this;
        return;
    }
    QxVec3f amin = getMin(), amax = getMax(), bmin = target.getMin(), bmax = target.getMax();
    QxVec3f min, max;
    for (int i = 0; i < 3; ++i) {
        min[i] = std::fmin(amin[i], bmin[i]);
        max[i] = std::fmax(amax[i], bmax[i]);
    }
    target.setMinMax(min, max);
}

void QxBoundingBox::expandSphere(QxBoundingSphere& target) const
{
    if (!isValid())
        return;
    if (!target.isValid()) {
        target.setCenter(mCenter);
        // The half diagonal reaches the corners: extent (1, 2, 2) gives radius 3.
        target.setRadius(mExtent.length());
        return;
    }
    const QxVec3f oldCenter = target.getCenter();
    const float r = target.getRadius();
    QxVec3f min = QxVec3f::filled(kInfinity), max = QxVec3f::filled(-kInfinity);
    for (int i = 0; i < 3; ++i) {
        min[i] = std::fmin(mCenter[i] - mExtent[i], oldCenter[i] - r);
        max[i] = std::fmax(mCenter[i] + mExtent[i], oldCenter[i] + r);
    }
    QxVec3f center = (min + max) * 0.5f;
    // To cover the old sphere from the new centre, the radius must grow by the distance the centre
    // moved. It is squared to compare with lengthSquared().
    float candidate = r + (center - oldCenter).length();
    float best = candidate * candidate;
    // The corners are measured from the sphere's centre before the merge.
    for (int k = 0; k < 8; ++k) {
        QxVec3f corner(mCenter[0] + ((k & 1) ? -mExtent[0] : mExtent[0]),
                       mCenter[1] + ((k & 2) ? -mExtent[1] : mExtent[1]),
                       mCenter[2] + ((k & 4) ? -mExtent[2] : mExtent[2]));
        best = std::fmax(best, (corner - oldCenter).lengthSquared());
    }
    target.setCenter(center);
    target.setRadius(std::sqrt(best));
}

QxBound& QxBoundingBox::transform(const QxTransform& transform)
{
    // An empty box would leave the corner loop with a positive extent, and an infinite one would
    // give NaN wherever infinity meets a zero in the matrix.
    if (!isValid() || transform.isIdentity() || isInfinite())
        return *this;
    const QxMatrix4f& m = transform.getMatrix();
    if (transform.isRSMatrix()) {
        // Locals, because each new axis needs all three old values. The absolute matrix entries
        // give the extent without visiting corners: a quarter turn about z takes (3, 1, 2) to (1,
        // 3, 2).
        QxVec3f center, extent;
        for (int i = 0; i < 3; ++i) {
            center[i] = m[i] * mCenter[0] + m[i + 4] * mCenter[1] + m[i + 8] * mCenter[2] + m[i + 12];
            extent[i] = std::fabs(m[i]) * mExtent[0] + std::fabs(m[i + 4]) * mExtent[1] +
                        std::fabs(m[i + 8]) * mExtent[2];
        }
        mCenter = center;
        mExtent = extent;
        return *this;
    }
    QxVec3f min = QxVec3f::filled(kInfinity), max = QxVec3f::filled(-kInfinity);
    // The bits of k pick the signs, so k = 5 flips x and z. The result is the axis-aligned box
    // around the eight moved corners.
    for (int k = 0; k < 8; ++k) {
        QxVec3f corner(mCenter[0] + ((k & 1) ? -mExtent[0] : mExtent[0]),
                       mCenter[1] + ((k & 2) ? -mExtent[1] : mExtent[1]),
                       mCenter[2] + ((k & 4) ? -mExtent[2] : mExtent[2]));
        for (int i = 0; i < 3; ++i) {
            float v = m[i] * corner[0] + m[i + 4] * corner[1] + m[i + 8] * corner[2] + m[i + 12];
            min[i] = std::fmin(min[i], v);
            max[i] = std::fmax(max[i], v);
        }
    }
    setMinMax(min, max);
    return *this;
}

std::string QxBoundingBox::toString() const
{
    std::ostringstream out;
    out << "(center: {" << mCenter[0] << ", " << mCenter[1] << ", " << mCenter[2] << "}, extent: {" << mExtent[0]
        << ", " << mExtent[1] << ", " << mExtent[2] << "})";
    return out.str();
}
