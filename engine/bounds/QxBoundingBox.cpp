/*
 * Implements the axis-aligned box as a centre and half-extents, where a negative extent means
 * empty and three infinite ones mean infinite. Merges and containment tests dispatch twice: expand
 * and contains hand this box to the other bound, whose expandBox or isInsideBox then knows both
 * kinds. Measuring vertices and transforming by a general matrix collect a minimum and maximum and
 * finish in setMinMax. Emptiness and infinity are sorted out before such arithmetic, because
 * reversed or infinite limits would spoil it.
 */
#include "bounds/QxBoundingBox.h"

#include "bounds/QxBoundingSphere.h"
#include "bounds/QxCullFrustum.h"
#include "camera/QxCamera2.h"
#include "objects/QxDebugGeometryLibrary.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "transforms/QxRSParts.h"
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
    if (!(value == value))
        return 0;
    // float(INT_MAX) rounds up to 2147483648, which no longer fits an int, so the comparison must
    // include equality.
    if (value >= float(INT_MAX))
        return INT_MAX;
    if (value <= float(INT_MIN))
        return INT_MIN;
    return int(value);
}

// std::fmin and std::fmax as the C library computes them (a NaN argument gives the other one; of two equal
// values, the second), without its out-of-line call: the passes shape and test boxes several times per node
// and frame.
inline float minOf(float a, float b)
{
    return (a < b || b != b) ? a : b;
}

inline float maxOf(float a, float b)
{
    return (a > b || b != b) ? a : b;
}

// The tolerance is absolute. Near 100 neighbouring floats lie about 0.0000076 apart, so there the
// test amounts to exact equality.
bool nearlyEqual(float a, float b)
{
    // Exact equality first, so that infinite extents compare equal.
    return a == b || std::fabs(a - b) <= kTolerance;
}
} // namespace

QxBoundingBox::QxBoundingBox() = default;

QxBoundingBox::QxBoundingBox(const QxVec3f& center, const QxVec3f& extent) : mCenter(center), mExtent(extent) {}

QxBoundingBox::QxBoundingBox(const QxBoundingBox& other)
    : QxBound(other), mCenter(other.mCenter), mExtent(other.mExtent)
{}

QxBoundingBox& QxBoundingBox::operator=(const QxBoundingBox& other)
{
    mCenter = other.mCenter;
    mExtent = other.mExtent;
    return *this;
}

// Limits 1 and 5 give centre 3 and extent 2. A min above max gives a negative extent, hence an
// empty box. Opposite infinities would give a NaN centre, so infinite boxes are made with
// makeInfinite instead.
void QxBoundingBox::setMinMax(const QxVec3f& min, const QxVec3f& max)
{
    mCenter = (min + max) * 0.5f;
    mExtent = (max - min) * 0.5f;
}

void QxBoundingBox::makeEmpty()
{
    mCenter = QxVec3f();
    // Any negative extent marks the box as empty; the centre carries no meaning then.
    mExtent = QxVec3f(-1.0f, -1.0f, -1.0f);
}

void QxBoundingBox::makeInfinite()
{
    mCenter = QxVec3f();
    mExtent = QxVec3f(kInfinity, kInfinity, kInfinity);
}

QxBound* QxBoundingBox::clone() const
{
    return new QxBoundingBox(*this);
}

bool QxBoundingBox::copyFrom(const QxBound& other)
{
    const QxBoundingBox* box = other.asBoundingBox();
    if (!box)
        return false;
    mCenter = box->mCenter;
    mExtent = box->mExtent;
    return true;
}

bool QxBoundingBox::isValid() const
{
    // The smallest extent, NaNs left out, is not negative; all NaN is invalid.
    const float x = mExtent[0], y = mExtent[1], z = mExtent[2];
    if (x < 0.0f || y < 0.0f || z < 0.0f)
        return false;
    return x == x || y == y || z == z;
}

// Needs all three axes: a box unbounded along one axis only is not treated as infinite.
bool QxBoundingBox::isInfinite() const
{
    return mExtent[0] >= kInfinity && mExtent[1] >= kInfinity && mExtent[2] >= kInfinity;
}

void QxBoundingBox::expand(const QxBound& other)
{
    // Both infinite cases are settled here, so that expandBox does not average opposite infinities
    // into a NaN centre.
    if (isInfinite())
        return;
    if (other.isInfinite()) {
        makeInfinite();
        return;
    }
    // The other bound knows its own kind and merges itself into this box.
    other.expandBox(*this);
}

void QxBoundingBox::expandBox(QxBoundingBox& target) const
{
    if (!isValid())
        return;
    // An empty target has to be replaced, not merged: its limits are reversed, 1 and -1 after
    // makeEmpty, so merging it with 5 to 6 would stretch the result down to 1.
    if (!target.isValid()) {
        target = *this;
        return;
    }
    QxVec3f amin = getMin(), amax = getMax(), bmin = target.getMin(), bmax = target.getMax();
    QxVec3f min, max;
    for (int i = 0; i < 3; ++i) {
        min[i] = minOf(amin[i], bmin[i]);
        max[i] = maxOf(amax[i], bmax[i]);
    }
    target.setMinMax(min, max);
}

void QxBoundingBox::expandSphere(QxBoundingSphere& target) const
{
    if (!isValid())
        return;
    // An empty sphere becomes the one through the box's corners: extents 3, 4, 0 give radius 5.
    if (!target.isValid()) {
        target.setCenter(mCenter);
        target.setRadius(mExtent.length());
        return;
    }
    const QxVec3f oldCenter = target.getCenter();
    const float r = target.getRadius();
    // The new centre is the middle of the box that encloses both the old sphere and this box.
    QxVec3f min = QxVec3f::filled(kInfinity), max = QxVec3f::filled(-kInfinity);
    for (int i = 0; i < 3; ++i) {
        min[i] = std::fmin(mCenter[i] - mExtent[i], oldCenter[i] - r);
        max[i] = std::fmax(mCenter[i] + mExtent[i], oldCenter[i] + r);
    }
    QxVec3f center = (min + max) * 0.5f;
    // Radius that still covers the old sphere from the new centre: its radius plus the distance
    // the centre moves. A unit sphere at the origin merged with a box at x = 4 of extent 1 spans
    // -1 to 5, so the centre moves to 2 and this gives 3. It is squared next, to compare with
    // squared corner distances and take one root at the end.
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
    // An infinite extent multiplied by a zero matrix element would give NaN, so infinite boxes are
    // left as they are, along with empty ones.
    if (!isValid() || transform.isIdentity() || isInfinite())
        return *this;
    const QxMatrix4f& m = transform.getMatrix();
    if (transform.isRSMatrix()) {
        // The members are passed as input and output at once, so the helper must have read what it
        // needs before it overwrites them.
        qxTransformBoxRS(m, mCenter, mExtent, mCenter, mExtent);
        return *this;
    }
    // For other matrices the eight corners are transformed and boxed anew. The result encloses the
    // turned box and can be larger: a 45 degree turn about z takes extents 1, 1 to about 1.41
    // each, so repeated transforms can keep enlarging it.
    QxVec3f min = QxVec3f::filled(kInfinity), max = QxVec3f::filled(-kInfinity);
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k choose the side on x, y and z.
        QxVec3f corner(mCenter[0] + ((k & 1) ? -mExtent[0] : mExtent[0]),
                       mCenter[1] + ((k & 2) ? -mExtent[1] : mExtent[1]),
                       mCenter[2] + ((k & 4) ? -mExtent[2] : mExtent[2]));
        for (int i = 0; i < 3; ++i) {
            // The matrix is stored by columns, with the translation in elements 12 to 14; no
            // perspective division is made.
            float v = m[i] * corner[0] + m[i + 4] * corner[1] + m[i + 8] * corner[2] + m[i + 12];
            min[i] = minOf(min[i], v);
            max[i] = maxOf(max[i], v);
        }
    }
    setMinMax(min, max);
    return *this;
}

// Smaller of the x and y ratios of the other box's extent to this one's: extents 10, 20 against 5,
// 16 give min(0.5, 0.8) = 0.5. An axis whose extents agree within the tolerance is left out, which
// also avoids dividing 0 by 0; if both agree the result is 1.
float QxBoundingBox::getExtentRatio2D(const QxBoundingBox& other) const
{
    const QxVec3f d = mExtent - other.mExtent;
    const bool xDiffers = std::fabs(d[0]) > kTolerance, yDiffers = std::fabs(d[1]) > kTolerance;
    if (xDiffers) {
        float ratio = other.mExtent[0] / mExtent[0];
        if (yDiffers)
            ratio = std::fmin(ratio, other.mExtent[1] / mExtent[1]);
        return ratio;
    }
    return yDiffers ? other.mExtent[1] / mExtent[1] : 1.0f;
}

void QxBoundingBox::centerOnOrigin()
{
    // An empty box stays empty instead of turning its negative extent into a valid one.
    if (!isValid())
        return;
    // Takes on each axis the side farther from the origin, which gives the farthest corner. A cube
    // with that distance as half-extent holds the box however it is turned about the origin:
    // centre (1, 0, 0) with extent (1, 2, 1) gives corner (2, 2, 1) and a half-extent of 3.
    QxVec3f corner;
    for (int i = 0; i < 3; ++i)
        corner[i] = mCenter[i] >= 0.0f ? mCenter[i] + mExtent[i] : mCenter[i] - mExtent[i];
    const float r = corner.length();
    mCenter = QxVec3f();
    mExtent = QxVec3f(r, r, r);
}

int QxBoundingBox::classify(const float plane[4]) const
{
    // Signed distance of the centre from the plane; projected below is the box's half-width along
    // the normal. For plane (1, 0, 0, 5) and a centre at x = 8 the distance is 3: extent 2 lies in
    // front, extent 4 crosses. A box that just touches the plane counts as crossing.
    const float s = mCenter[0] * plane[0] + mCenter[1] * plane[1] + mCenter[2] * plane[2] - plane[3];
    const float projected =
        std::fabs(mExtent[0] * plane[0]) + std::fabs(mExtent[1] * plane[1]) + std::fabs(mExtent[2] * plane[2]);
    if (s < 0.0f)
        return -s > projected ? -1 : 0;
    return s > projected ? 1 : 0;
}

void QxBoundingBox::computeFromGeometry(const QxGeometry* geometry)
{
    // Emptied first, so geometry with nothing to measure leaves an empty box and not the previous
    // one.
    makeEmpty();
    int count = 0, stride = 0;
    const unsigned char* positions = findPositions(geometry, count, stride);
    if (!positions)
        return;
    QxVec3f min = QxVec3f::filled(kInfinity), max = QxVec3f::filled(-kInfinity);
    for (int i = 0; i < count; ++i) {
        float p[3];
        // Copied because a position inside the vertex data need not be aligned for float access.
        std::memcpy(p, positions + (size_t)i * stride, sizeof p);
        for (int k = 0; k < 3; ++k) {
            // fmin and fmax pass over NaN coordinates. If an axis has nothing else, min stays
            // above max and the box comes out invalid.
            min[k] = std::fmin(min[k], p[k]);
            max[k] = std::fmax(max[k], p[k]);
        }
    }
    setMinMax(min, max);
}

void QxBoundingBox::expandByModel(const QxModel* model)
{
    if (!model)
        return;
    for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
        QxBoundingBox part;
        // A missing batch or geometry gives an empty part, which the merge ignores.
        part.computeFromGeometry(batch ? batch->getGeometry() : nullptr);
        expand(part);
    }
}

// Adds up the squares of how far the point lies beyond the box on each axis; an axis within the
// box adds 0. For a box at the origin with extents 2, the point (5, 6, 0) gives 9 + 16 = 25.
float QxBoundingBox::getDistance(const QxVec3f& point) const
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float outside = std::fmax(std::fabs(mCenter[i] - point[i]) - mExtent[i], 0.0f);
        sum += outside * outside;
    }
    return sum;
}

// Works from the points that bound the part of the box within the active side planes: corners
// inside them and places where edges cross them. If no such point lies in front of the camera,
// farDepth stays 1 and nearDepth stays infinite, or 0 with the camera inside the box.
void QxBoundingBox::computeDepthRange(const QxCamera2& camera, const QxCullFrustum& frustum, float& nearDepth,
                                      float& farDepth) const
{
    const QxVec3f& position = camera.getPosition();
    const QxVec3f direction = camera.getDirection();
    nearDepth = kInfinity;
    farDepth = 1.0f;
    const bool cameraInside = contains(position, 0.0f);
    if (cameraInside)
        nearDepth = 0.0f;
    // Keeps bits 2 to 5, the same four planes the loop below goes through.
    const uint32_t sidePlanes = frustum.mActiveMask & 0x3Cu;
    // With no side plane to cut the box, its whole depth counts: centre depth plus and minus the
    // half-width along the view direction, so 50 and 5 give 45 to 55. The near value can be
    // negative here if the box reaches behind the camera.
    if (sidePlanes == 0 && !cameraInside) {
        const float s = direction.dot(mCenter - position);
        const float projected = std::fabs(mExtent[0] * direction[0]) + std::fabs(mExtent[1] * direction[1]) +
                                std::fabs(mExtent[2] * direction[2]);
        nearDepth = s - projected;
        farDepth = s + projected;
        return;
    }
    // Points at or behind the camera are left out, as they would pull the near depth to zero or
    // below.
    auto widen = [&](const QxVec3f& point) {
        const float depth = direction.dot(point - position);
        if (depth > 0.0f) {
            nearDepth = std::fmin(nearDepth, depth);
            farDepth = std::fmax(farDepth, depth);
        }
    };
    QxVec3f corners[8];
    for (int k = 0; k < 8; ++k)
        corners[k] = QxVec3f(mCenter[0] + ((k & 1) ? -mExtent[0] : mExtent[0]),
                             mCenter[1] + ((k & 2) ? -mExtent[1] : mExtent[1]),
                             mCenter[2] + ((k & 4) ? -mExtent[2] : mExtent[2]));
    bool inside[8] = {true, true, true, true, true, true, true, true};
    for (int plane = 2; plane < 6; ++plane) {
        if (!(sidePlanes & (1u << plane)))
            continue;
        const float* p = frustum.mPlanes[plane];
        float distance[8];
        for (int k = 0; k < 8; ++k) {
            distance[k] = corners[k][0] * p[0] + corners[k][1] * p[1] + corners[k][2] * p[2] - p[3];
            if (distance[k] < 0.0f)
                inside[k] = false;
        }
        // Where an edge crosses the plane, the crossing point bounds the visible part of the box.
        for (int k = 0; k < 8; ++k) {
            // Adding b moves to the neighbouring corner along one axis. Corners with that bit
            // already set are skipped, so each of the twelve edges is visited once.
            for (int b = 1; b <= 4; b <<= 1) {
                if (k & b)
                    continue;
                const int j = k + b;
                if ((distance[k] > 0.0f) == (distance[j] > 0.0f))
                    continue;
                const float dk = std::fabs(distance[k]), dj = std::fabs(distance[j]);
                // Each corner is weighted by the other's distance: distances 1 and -3 give a point
                // a quarter of the way from corner k to corner j. The sum is not zero, because one
                // of the two is above 0. The point is not tested against the other planes, so the
                // range can exceed the visible part.
                widen((corners[k] * dj + corners[j] * dk) / (dk + dj));
            }
        }
    }
    // Has to wait until each active plane has had its chance to exclude a corner.
    for (int k = 0; k < 8; ++k)
        if (inside[k])
            widen(corners[k]);
}

bool QxBoundingBox::intersectsRay(const QxVec3f& origin, const QxVec3f& direction) const
{
    // An empty box has min > max, which the slabs below would not all reject.
    if (!isValid())
        return false;
    const QxVec3f min = getMin(), max = getMax();
    // Parameter range along the ray, in lengths of direction. It starts below zero so that an
    // origin inside the box counts as a hit.
    float tmin = -1000000.0f, tmax = 1000000.0f;
    for (int i = 0; i < 3; ++i) {
        if (direction[i] != 0.0f) {
            const float t1 = (min[i] - origin[i]) / direction[i];
            const float t2 = (max[i] - origin[i]) / direction[i];
            // Each axis narrows the range to the stretch between its two faces. From x = 0 along
            // +x a box from 2 to 4 gives 2 to 4; along -x it gives -4 to -2, and the negative end
            // means the box lies behind the origin.
            tmin = std::fmax(tmin, std::fmin(t1, t2));
            tmax = std::fmin(tmax, std::fmax(t1, t2));
            if (tmin > tmax || tmax < 0.0f)
                return false;
        } else if (!(min[i] <= origin[i] && origin[i] <= max[i])) {
            // A ray parallel to these faces never crosses them, so its origin must already lie
            // between them; dividing by the zero component is avoided.
            return false;
        }
    }
    return true;
}

// Rounds outwards so that the rectangle covers the box: x from 1.2 to 3.5 gives 1 and 4.
void QxBoundingBox::getRect2D(int rect[4]) const
{
    rect[0] = toInt(std::floor(mCenter[0] - mExtent[0]));
    rect[1] = toInt(std::ceil(mCenter[0] + mExtent[0]));
    rect[2] = toInt(std::floor(mCenter[1] - mExtent[1]));
    rect[3] = toInt(std::ceil(mCenter[1] + mExtent[1]));
}

bool QxBoundingBox::contains(const QxVec3f& point, float tolerance) const
{
    if (!isValid())
        return false;
    const QxVec3f min = getMin(), max = getMax();
    for (int i = 0; i < 3; ++i)
        if (!(min[i] - tolerance <= point[i] && point[i] <= max[i] + tolerance))
            return false;
    return true;
}

bool QxBoundingBox::contains(const QxBound& other, float tolerance) const
{
    // The roles swap here: the other bound tests itself against this box.
    return other.isInsideBox(*this, tolerance);
}

bool QxBoundingBox::isInsideBox(const QxBoundingBox& box, float tolerance) const
{
    // An empty box is inside nothing and contains nothing.
    if (!isValid() || !box.isValid())
        return false;
    const QxVec3f min = getMin(), max = getMax(), boxMin = box.getMin(), boxMax = box.getMax();
    for (int i = 0; i < 3; ++i)
        if (!(boxMin[i] - tolerance <= min[i] && max[i] <= boxMax[i] + tolerance))
            return false;
    return true;
}

namespace {
// Box (centre c, extent e) inside a sphere over the first `axes` axes. Near the sphere's centre (squared
// distance below the tolerance) the extent's length is compared with the tolerant radius; otherwise the
// corner farthest from the sphere's centre must lie inside the sphere, without tolerance.
bool boxInsideSphere(const QxVec3f& c, const QxVec3f& e, const QxBoundingSphere& sphere, float tolerance, int axes)
{
    const QxVec3f sc = sphere.getCenter();
    const float r = sphere.getRadius();
    float d2 = 0.0f, e2 = 0.0f, f2 = 0.0f;
    for (int i = 0; i < axes; ++i) {
        const float d = c[i] - sc[i];
        // Offset from the sphere's centre to the box's far side on this axis: the extent is added
        // away from the centre, so d = -3 with extent 1 gives -4.
        const float f = d + (d < 0.0f ? -e[i] : e[i]);
        d2 += d * d;
        e2 += e[i] * e[i];
        f2 += f * f;
    }
    if (d2 < tolerance)
        return e2 <= (r + tolerance) * (r + tolerance);
    return f2 <= r * r;
}
} // namespace

bool QxBoundingBox::isInsideSphere(const QxBoundingSphere& sphere, float tolerance) const
{
    if (!isValid() || !sphere.isValid())
        return false;
    return boxInsideSphere(mCenter, mExtent, sphere, tolerance, 3);
}

bool QxBoundingBox::contains2D(const QxVec3f& point, float tolerance) const
{
    // The z extent takes part only here: if it is negative the box is empty and the answer is
    // false, although z itself is not compared.
    if (!isValid())
        return false;
    const QxVec3f min = getMin(), max = getMax();
    for (int i = 0; i < 2; ++i)
        if (!(min[i] - tolerance <= point[i] && point[i] <= max[i] + tolerance))
            return false;
    return true;
}

bool QxBoundingBox::contains2D(const QxBound& other, float tolerance) const
{
    return other.isInsideBox2D(*this, tolerance);
}

bool QxBoundingBox::isInsideBox2D(const QxBoundingBox& box, float tolerance) const
{
    if (!isValid() || !box.isValid())
        return false;
    const QxVec3f min = getMin(), max = getMax(), boxMin = box.getMin(), boxMax = box.getMax();
    for (int i = 0; i < 2; ++i)
        if (!(boxMin[i] - tolerance <= min[i] && max[i] <= boxMax[i] + tolerance))
            return false;
    return true;
}

bool QxBoundingBox::isInsideSphere2D(const QxBoundingSphere& sphere, float tolerance) const
{
    if (!isValid() || !sphere.isValid())
        return false;
    return boxInsideSphere(mCenter, mExtent, sphere, tolerance, 2);
}

void QxBoundingBox::setDebugGeometry(QxDebugGeometryLibrary& owner, QxRefPtr<QxGeometry>& target) const
{
    // The library's existing cube is asked for first, so boxes share one and it is built only when
    // missing.
    QxGeometry* cube = owner.getCube();
    target = cube ? cube : owner.buildCube();
}

QxMatrix4f QxBoundingBox::getDebugMatrix() const
{
    // Scales by the half-extents, then places the centre in the translation elements. A cube
    // spanning -1 to 1 thus lands on the box's limits: extent 2 and centre 3 take it to 1 and 5.
    QxMatrix4f m = QxMatrix4f::scale(mExtent[0], mExtent[1], mExtent[2]);
    m[12] = mCenter[0];
    m[13] = mCenter[1];
    m[14] = mCenter[2];
    return m;
}

float QxBoundingBox::getPointDistance(const QxVec3f& point) const
{
    // getDistance gives the squared distance for a box, hence the root.
    return std::sqrt(getDistance(point));
}

bool QxBoundingBox::operator==(const QxBound& other) const
{
    const QxBoundingBox* box = other.asBoundingBox();
    if (!box)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!nearlyEqual(mCenter[i], box->mCenter[i]) || !nearlyEqual(mExtent[i], box->mExtent[i]))
            return false;
    return true;
}

std::string QxBoundingBox::toString() const
{
    std::ostringstream out;
    out << "(center: {" << mCenter[0] << ", " << mCenter[1] << ", " << mCenter[2] << "}, extent: {" << mExtent[0]
        << ", " << mExtent[1] << ", " << mExtent[2] << "})";
    return out.str();
}
