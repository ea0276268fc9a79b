/*
 * Casts a ray at visuals and keeps the nearest hit in front of the origin. intersect() carries the
 * world ray into a visual's local space and has its geometries tested there; intersectTriangle()
 * keeps the nearest local hit as a candidate, which intersect() takes back to world space and
 * weighs against the hit kept from earlier visuals. Local distances rank triangles within one
 * visual, world distances rank visuals.
 */
#include "camera/QxPickIntersector.h"

#include "objects/QxVisual.h"
#include "transforms/QxTransform.h"

#include <cmath>
#include <limits>

namespace {

constexpr float mscInfinity = std::numeric_limits<float>::infinity();

// Matrices are column-major, so elements 12 to 14 are the translation: w = 1 applies it to a
// point, w = 0 leaves it out for a direction. There is no divide, so the matrix must be affine.
QxVec3f transformHomogeneous(const QxMatrix4f& m, const QxVec3f& v, float w)
{
    QxVec3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i] * w;
    return r;
}

} // namespace

QxPickIntersector::QxPickIntersector(const QxVec3f& origin, const QxVec3f& direction,
                                     const std::set<std::uint32_t>* tags, const QxSpatialTag& layoutTag,
                                     bool backFaceCulling)
    : QxLineSegmentIntersector(origin, direction), mLocalNearest(mscInfinity), mNearest(mscInfinity),
      mBackFaceCulling(backFaceCulling), mLayoutTag(layoutTag)
{
    if (tags) {
        mTags = *tags;
        mAcceptAll = false;
    }
}

void QxPickIntersector::intersect(QxSpatial* node)
{
    QxVisual* visual = node ? node->asVisual() : nullptr;
    if (!visual || !visual->getModel() || !accepts(*visual) || !intersectsBound(*visual))
        return;
    mVisual = visual;

    const QxTransform& world = visual->getWorldTransform();
    if (world.isIdentity()) {
        mLocalOrigin = mOrigin;
        mLocalDirection = mDirection;
    } else {
        // Only the shared identity is truly const, and it was excluded above: this is the node's own
        // transform, which caches its inverse until it changes.
        const QxMatrix4f& inverse = const_cast<QxTransform&>(world).getInverseMatrix();
        mLocalOrigin = transformHomogeneous(inverse, mOrigin, 1.0f);
        // Not normalised again: under a scale of 2 a unit direction becomes 0.5 long, and a hit 10
        // away in the world gets a local t of 5 x 0.5 = 2.5. That is why the distance is measured
        // afresh in world space below.
        mLocalDirection = transformHomogeneous(inverse, mDirection, 0.0f);
    }
    // Without this reset a nearer local value from the visual before could reject this one's
    // triangles.
    mLocalNearest = mscInfinity;
    mLocalHitPoint = QxVec3f();

    intersectGeometries(visual->getModel());

    if (mLocalNearest < mscInfinity) {
        QxVec3f q = transformHomogeneous(world.getMatrix(), mLocalHitPoint, 1.0f);
        float d = (q - mOrigin).dot(mDirection);
        if (d < mNearest) {
            mHitPoint = q;
            mNearest = d;
            mHitNode = visual;
            mHitGeometryIndex = mCandidateGeometryIndex;
            mHitPrimitiveIndex = mCandidatePrimitiveIndex;
            mHasHit = true;
        }
    }
}

void QxPickIntersector::intersectTriangle(const float* pa, const float* pb, const float* pc)
{
    const QxVec3f a(pa), b(pb), c(pc);
    if (mBackFaceCulling) {
        // n follows the winding a, b, c; a positive dot product means it points along the ray, so
        // the triangle is seen from behind.
        QxVec3f n = (b - a).normalized().cross((c - a).normalized());
        if (n.dot(mLocalDirection) > 0.0f)
            return;
    }
    QxVec3f x;
    if (!intersectRayTriangle(mLocalOrigin, mLocalDirection, a, b, c, x))
        return;
    float t = (x - mLocalOrigin).dot(mLocalDirection);
    // Only hits in front of the origin: a hit at or behind it must not win an anchor.
    if (!(t > 0.0f) || !(t < mLocalNearest))
        return;
    mLocalHitPoint = x;
    mLocalNearest = t;
    // intersect() copies these to the hit only if the world distance wins too.
    mCandidateGeometryIndex = mGeometryIndex;
    mCandidatePrimitiveIndex = mPrimitiveIndex;
}

bool intersectRayTriangle(const QxVec3f& o, const QxVec3f& d, const QxVec3f& a, const QxVec3f& b, const QxVec3f& c,
                          QxVec3f& hit)
{
    const QxVec3f e1 = b - a;
    const QxVec3f e2 = c - a;
    const QxVec3f p = d.cross(e2);
    const float det = e1.dot(p);
    if (std::fabs(static_cast<double>(det)) <= 0.000001)
        return false;
    const QxVec3f s = o - a;
    const float u = s.dot(p) / det;
    if (u <= 0.0f)
        return false;
    const QxVec3f q = s.cross(e1);
    const float v = d.dot(q) / det;
    if (static_cast<double>(v) <= 0.000001)
        return false;
    if (u + v >= 1.0f)
        return false;
    // u and v are the weights of b and c, and a gets the rest: u = 0.25 and v = 0.5 leave 0.25 for
    // a.
    hit = a * (1.0f - u - v) + b * u + c * v;
    return true;
}
