/*
 * Implements a bound stored as centre and radius: growing and moving it, testing it against
 * planes, rays, points and other bounds, and fitting it to vertices. Work between two bounds is
 * dispatched twice: expand and contains pass this sphere to the other bound, whose expandSphere or
 * isInsideSphere knows its own shape. Since radius -1 marks an empty sphere, methods that would
 * take it for a real radius check isValid first. Infinite bounds are settled in expand before it
 * dispatches.
 */
#include "bounds/QxBoundingSphere.h"

#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "objects/QxDebugGeometryLibrary.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "transforms/QxTransform.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace {
const float kInfinity = std::numeric_limits<float>::infinity();
const float kTolerance = 0.000001f;

// Saturating conversion: an infinite or huge bound gives the int range's ends instead of undefined
// behaviour; NaN gives 0.
int toInt(float value)
{
    // NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // cast.
    if (!(value == value))
        return 0;
    // float(INT_MAX) rounds up to 2147483648, so the test needs >= to catch that value, which no
    // longer fits an int.
    if (value >= float(INT_MAX))
        return INT_MAX;
    if (value <= float(INT_MIN))
        return INT_MIN;
    return int(value);
}

float length2D(const QxVec3f& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1]);
}
} // namespace

QxBoundingSphere::QxBoundingSphere() = default;

QxBoundingSphere::QxBoundingSphere(const QxVec3f& center, float radius) : mCenter(center), mRadius(radius) {}

QxBoundingSphere::QxBoundingSphere(const QxBoundingSphere& other)
    : QxBound(other), mCenter(other.mCenter), mRadius(other.mRadius)
{}

QxBoundingSphere& QxBoundingSphere::operator=(const QxBoundingSphere& other)
{
    mCenter = other.mCenter;
    mRadius = other.mRadius;
    return *this;
}

void QxBoundingSphere::makeEmpty()
{
    // The centre is reset too because operator== compares centres even for empty spheres.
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

bool QxBoundingSphere::copyFrom(const QxBound& other)
{
    const QxBoundingSphere* sphere = other.asBoundingSphere();
    if (!sphere)
        return false;
    mCenter = sphere->mCenter;
    mRadius = sphere->mRadius;
    return true;
}

bool QxBoundingSphere::isValid() const
{
    // Looks for the marker, not the sign: radius 0 is valid. A NaN radius fails the comparison and
    // counts as empty.
    return std::fabs(mRadius + 1.0f) >= 0.000001f;
}

bool QxBoundingSphere::isInfinite() const
{
    return mRadius >= kInfinity;
}

void QxBoundingSphere::expand(const QxBound& other)
{
    // Infinite cases must end here: with two infinite radii the subtraction in expandSphere would
    // give NaN.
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
    // Comparing squares tells whether the radii differ by at least the centre distance, without a
    // root. Radii 5 and 2 with centres 2 apart give 9 >= 4, so the larger sphere already holds the
    // smaller.
    if (dr * dr >= dist2) {
        // One sphere contains the other.
        if (dr >= 0.0f)
            target = *this;
        return;
    }
    // The new sphere spans the far ends of both along the line of centres. Target at x 0 with
    // radius 1 and this one at x 5 with radius 2 cover -1 to 7: the centre moves by 5 * 6 / 10 to
    // 3 and the radius becomes 8 / 2 = 4.
    float dist = std::sqrt(dist2);
    if (dist > 0.000001f)
        target.mCenter += d * ((dr + dist) / (2.0f * dist));
    target.mRadius = (dist + mRadius + target.mRadius) * 0.5f;
}

void QxBoundingSphere::expandBox(QxBoundingBox& target) const
{
    if (!isValid())
        return;
    // The box around a sphere has the radius as its half-extent on every axis.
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
    // Scaling the marker would make it a valid radius: a factor of 2 turns -1 into -2, which
    // isValid accepts.
    if (!isValid())
        return *this;
    mCenter = QxTransform::transformPoint(transform.getMatrix(), mCenter);
    mRadius *= transform.getMaxScale();
    return *this;
}

void QxBoundingSphere::centerOnOrigin()
{
    // An empty sphere stays empty instead of growing a radius from its centre's length.
    if (!isValid())
        return;
    // The new radius reaches the far side of the old sphere: centre (3, 4, 0) with radius 1 gives
    // 6. The length must be read before the centre is cleared.
    mRadius += mCenter.length();
    mCenter = QxVec3f();
}

int QxBoundingSphere::classify(const float plane[4]) const
{
    // Signed distance of the centre from the plane. It is compared with the radius, so the normal
    // must have unit length. With radius 2, -3 is fully behind (-1), 3 fully in front (1), and -2
    // only touches (0).
    const float s = mCenter[0] * plane[0] + mCenter[1] * plane[1] + mCenter[2] * plane[2] - plane[3];
    if (s < -mRadius)
        return -1;
    if (s > mRadius)
        return 1;
    return 0;
}

void QxBoundingSphere::computeFromGeometry(const QxGeometry* geometry)
{
    // Emptied first, so the sphere stays empty when no positions are found.
    makeEmpty();
    int count = 0, stride = 0;
    const unsigned char* positions = findPositions(geometry, count, stride);
    if (!positions)
        return;
    auto positionAt = [&](int i) {
        QxVec3f p;
        // The stride is in bytes, so a position may not be aligned for float; memcpy reads it
        // regardless.
        std::memcpy(p.data(), positions + (size_t)i * stride, sizeof(float) * 3);
        return p;
    };
    QxVec3f sum;
    for (int i = 0; i < count; ++i)
        sum += positionAt(i);
    // The centre is the average of the vertices, so the sphere encloses them but need not be the
    // smallest. Vertices at x 0, 0 and 6 give centre 2 and radius 4, though 3 would do.
    const QxVec3f center = sum * (1.0f / float(count));
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
        largest = std::fmax(largest, (positionAt(i) - center).lengthSquared());
    mCenter = center;
    mRadius = std::sqrt(largest);
}

void QxBoundingSphere::expandByModel(const QxModel* model)
{
    if (!model)
        return;
    // Adds to what the sphere already holds; call makeEmpty first for a fresh fit. Parts that stay
    // empty are ignored by expand.
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        QxBoundingSphere part;
        part.computeFromGeometry(batch ? batch->getGeometry() : nullptr);
        expand(part);
    }
}

float QxBoundingSphere::getDistance(const QxVec3f& point) const
{
    return std::fmax((point - mCenter).length() - mRadius, 0.0f);
}

void QxBoundingSphere::computeDepthRange(const QxCamera2& camera, const QxCullFrustum&, float& nearDepth,
                                         float& farDepth) const
{
    // Depth of the centre along the view direction. Depth 10 with radius 3 gives 7 to 13; the near
    // value is negative when the sphere reaches behind the camera.
    const float s = camera.getDirection().dot(mCenter - camera.getPosition());
    nearDepth = s - mRadius;
    farDepth = s + mRadius;
}

bool QxBoundingSphere::intersectsRay(const QxVec3f& origin, const QxVec3f& direction) const
{
    const QxVec3f v = mCenter - origin;
    // Removing the part of v along the unit direction leaves the centre's perpendicular offset
    // from the line. A line that just touches the sphere does not count.
    const QxVec3f w = v - direction * direction.dot(v);
    return mRadius > w.length();
}

void QxBoundingSphere::getRect2D(int rect[4]) const
{
    // The upper ends are truncated, not rounded up (unlike the box).
    rect[0] = toInt(std::floor(mCenter[0] - mRadius));
    rect[1] = toInt(mCenter[0] + mRadius);
    rect[2] = toInt(std::floor(mCenter[1] - mRadius));
    rect[3] = toInt(mCenter[1] + mRadius);
}

bool QxBoundingSphere::contains(const QxVec3f& point, float tolerance) const
{
    if (!isValid())
        return false;
    // The comparison is strict: with zero tolerance a point exactly on the surface is outside,
    // whereas contains2D accepts it.
    return tolerance + mRadius > (point - mCenter).length();
}

bool QxBoundingSphere::contains(const QxBound& other, float tolerance) const
{
    return other.isInsideSphere(*this, tolerance);
}

bool QxBoundingSphere::isInsideBox(const QxBoundingBox& box, float tolerance) const
{
    if (!isValid() || !box.isValid())
        return false;
    const QxVec3f min = box.getMin(), max = box.getMax();
    // Negating the whole condition makes a NaN coordinate fail the test instead of slipping
    // through.
    for (int i = 0; i < 3; ++i)
        if (!(mCenter[i] + mRadius <= max[i] + tolerance && mCenter[i] - mRadius >= min[i] - tolerance))
            return false;
    return true;
}

bool QxBoundingSphere::isInsideSphere(const QxBoundingSphere& sphere, float tolerance) const
{
    if (!isValid() || !sphere.isValid())
        return false;
    // The farthest point of this sphere must lie within the other: centres 2 apart with radii 1
    // and 3 just fit.
    return (mCenter - sphere.mCenter).length() + mRadius <= sphere.mRadius + tolerance;
}

bool QxBoundingSphere::contains2D(const QxVec3f& point, float tolerance) const
{
    if (!isValid())
        return false;
    return tolerance + mRadius >= length2D(point - mCenter);
}

bool QxBoundingSphere::contains2D(const QxBound& other, float tolerance) const
{
    return other.isInsideSphere2D(*this, tolerance);
}

bool QxBoundingSphere::isInsideBox2D(const QxBoundingBox& box, float tolerance) const
{
    if (!isValid() || !box.isValid())
        return false;
    const QxVec3f min = box.getMin(), max = box.getMax();
    for (int i = 0; i < 2; ++i)
        if (!(mCenter[i] + mRadius <= max[i] + tolerance && mCenter[i] - mRadius >= min[i] - tolerance))
            return false;
    return true;
}

bool QxBoundingSphere::isInsideSphere2D(const QxBoundingSphere& sphere, float tolerance) const
{
    if (!isValid() || !sphere.isValid())
        return false;
    return length2D(mCenter - sphere.mCenter) + mRadius <= sphere.mRadius + tolerance;
}

void QxBoundingSphere::setDebugGeometry(QxDebugGeometryLibrary& owner, QxRefPtr<QxGeometry>& target) const
{
    // The owner's existing circles are reused and built only when it has none. One geometry serves
    // every sphere because getDebugMatrix supplies size and place.
    QxGeometry* circles = owner.getSphereCircles();
    target = circles ? circles : owner.buildSphereCircles();
}

QxMatrix4f QxBoundingSphere::getDebugMatrix() const
{
    QxMatrix4f m = QxMatrix4f::scale(mRadius, mRadius, mRadius);
    m[12] = mCenter[0];
    m[13] = mCenter[1];
    m[14] = mCenter[2];
    return m;
}

float QxBoundingSphere::getPointDistance(const QxVec3f& point) const
{
    // Comparing squares first avoids the root for points inside, which are at distance 0.
    const float d2 = (mCenter - point).lengthSquared();
    return d2 > mRadius * mRadius ? std::sqrt(d2) - mRadius : 0.0f;
}

bool QxBoundingSphere::operator==(const QxBound& other) const
{
    const QxBoundingSphere* sphere = other.asBoundingSphere();
    if (!sphere)
        return false;
    // Exact equality is tried first because equal infinite components would differ by NaN. Centres
    // may differ by the tolerance on each axis, but radii must match exactly.
    for (int i = 0; i < 3; ++i)
        if (!(mCenter[i] == sphere->mCenter[i] || std::fabs(mCenter[i] - sphere->mCenter[i]) <= kTolerance))
            return false;
    return mRadius == sphere->mRadius;
}

std::string QxBoundingSphere::toString() const
{
    std::ostringstream out;
    out << "(center: {" << mCenter[0] << ", " << mCenter[1] << ", " << mCenter[2] << "}, radius: " << mRadius
        << ")";
    return out.str();
}
