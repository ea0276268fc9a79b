/*
 * Builds six inward-facing planes from a camera and tests bounds against those still active. Each
 * test may clear mask bits, which spares a node's descendants planes that cannot cut them; popMask
 * brings the bits back. setFromCamera must run before the first test.
 */
#include "bounds/QxCullFrustum.h"

#include "bounds/QxBound.h"
#include "camera/QxCamera2.h"

#include <cassert>
#include <cmath>

namespace {

void setPlane(float plane[4], const QxVec3f& normal, float distance)
{
    plane[0] = normal[0];
    plane[1] = normal[1];
    plane[2] = normal[2];
    plane[3] = distance;
}

// A side plane through the eye whose normal lies in the plane of the view direction and `axis`:
// (a D + b axis) / sqrt(a^2 + b^2), at distance N . P.
void setSidePlane(float plane[4], const QxVec3f& direction, float a, const QxVec3f& axis, float b,
                  const QxVec3f& position)
{
    const QxVec3f normal = (direction * a + axis * b) / std::sqrt(a * a + b * b);
    setPlane(plane, normal, normal.dot(position));
}

} // namespace

void QxCullFrustum::setFromCamera(const QxCamera2& camera)
{
    const QxCamera2::Frustum& frustum = camera.getFrustum();
    for (int i = 0; i < 6; ++i)
        mCameraFrustum[i] = frustum[i];
    const float n = frustum[QxCamera2::eNear], f = frustum[QxCamera2::eFar];
    const float b = frustum[QxCamera2::eBottom], t = frustum[QxCamera2::eTop];
    const float l = frustum[QxCamera2::eLeft], r = frustum[QxCamera2::eRight];
    const QxVec3f& p = camera.getPosition();
    const QxVec3f d = camera.getDirection(), u = camera.getUp(), right = camera.getRight();
    const float depth = p.dot(d);

    setPlane(mPlanes[0], d, depth + n);
    // The far normal points back at the eye, so the distance is negated too: inside means a depth
    // of at most depth + f.
    setPlane(mPlanes[1], -d, -(depth + f));
    // With b = -1 and n = 1 the normal is (d + u) / sqrt(2), perpendicular to the lower edge d - u
    // and pointing inside.
    setSidePlane(mPlanes[2], d, -b, u, n, p);
    setSidePlane(mPlanes[3], d, t, u, -n, p);
    setSidePlane(mPlanes[4], d, -l, right, n, p);
    setSidePlane(mPlanes[5], d, r, right, -n, p);
    mActiveMask = mscAllPlanes;
}

bool QxCullFrustum::contains(const QxBound& bound)
{
    if (!bound.isValid())
        return false;
    // Returns before any plane is tested, so the mask stays whole for the descendants.
    if (bound.isInfinite())
        return true;
    for (int i = mscPlaneCount - 1; i >= 0; --i) {
        const uint32_t bit = 1u << i;
        if (!(mActiveMask & bit))
            continue;
        const int side = bound.classify(mPlanes[i]);
        if (side < 0)
            return false;
        // Clearing plane 3 turns 0xFFFFFFFF into 0xFFFFFFF7.
        if (side > 0)
            mActiveMask &= ~bit;
    }
    return true;
}

void QxCullFrustum::popMask()
{
    // Where asserts are compiled out, an unmatched pop leaves the mask as it is.
    assert(!mMaskStack.empty());
    if (mMaskStack.empty())
        return;
    mActiveMask = mMaskStack.back();
    mMaskStack.pop_back();
}
