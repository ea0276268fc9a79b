/*
 * Turns window size and drawn depth into the camera's perspective, and screen points into world
 * directions. setFieldOfView() only changes the scale per pixel, so setWindowSize() must run after
 * it, and before applyTo(), which reads the vertical field of view. fitClipPlanes() changes no
 * state: the caller passes its planes on to applyTo().
 */
#include "camera/QxViewVolume.h"

#include "camera/QxCamera2.h"
#include "maths/QxAngles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace QxEngine {

namespace {

// The default field of view: 52 degrees over 400 pixels.
const double mscDefaultPixelAngle = std::tan(0.5 * 52.0 * mscDegreesToRadians) / 200.0;

} // namespace

QxViewVolume::QxViewVolume() : mPixelAngle(mscDefaultPixelAngle) {}

void QxViewVolume::setWindowSize(unsigned width, unsigned height)
{
    // mPixelAngle is a tangent per pixel, so it scales with the width before the arctangent, not
    // after. By default 400 pixels give 52 degrees, and 800 give about 88.6 rather than 104.
    mHorizontalFov = float(2.0 * std::atan(width * mPixelAngle * 0.5));
    mVerticalFov = float(2.0 * std::atan(height * mPixelAngle * 0.5));
}

void QxViewVolume::setFieldOfView(double degrees, unsigned width)
{
    mPixelAngle = std::tan(0.5 * degrees * mscDegreesToRadians) / (width / 2.0);
}

void QxViewVolume::setLimits(float minimumNear, float maximumFar, float farToNearRatio)
{
    mNear = minimumNear;
    mFar = maximumFar;
    mFarToNearRatio = farToNearRatio;
}

void QxViewVolume::setClipRange(float nearDistance, float farDistance)
{
    mNear = nearDistance;
    mFarToNearRatio = farDistance / nearDistance;
}

void QxViewVolume::fitClipPlanes(float nearest, float farthest, float& nearPlane, float& farPlane) const
{
    // With the default limits, depths 10 to 1000 give near 9 and far min(1100, 900000) = 1100.
    // When nothing was drawn, near falls back to 0.5 and far to 0.5 x 100000 = 50000.
    const float nearDepth = std::max(0.9f * nearest, mNear);
    const float farDepth = std::min(1.1f * farthest, mFarToNearRatio * nearDepth);
    nearPlane = std::isinf(nearDepth) ? mNear : nearDepth;
    farPlane = std::isfinite(farDepth) && farDepth > nearPlane ? farDepth : mFarToNearRatio * nearPlane;
}

void QxViewVolume::applyTo(QxCamera2& camera, const QxScreenTransform& screen, float nearDistance,
                           float farDistance) const
{
    if (std::fabs(nearDistance) < 1e-6f)
        nearDistance = 0.1f;
    if (std::fabs(farDistance) < 1e-6f)
        farDistance = 10.0f;
    // An empty window keeps a square aspect rather than a meaningless one.
    const float aspect = screen.mHeight ? float(screen.mWidth) / float(screen.mHeight) : 1.0f;
    camera.setPerspective(qxToDegrees(mVerticalFov), aspect, nearDistance, farDistance);
}

void QxViewVolume::computeViewRay(QxCamera2& camera, bool rotated, const float point[2],
                                  QxVector<3, float>& direction)
{
    // Maps 0..1 to -1..1. Screen y runs down and eye y up, hence the minus sign on y below: the
    // top right corner (1, 0) becomes (tx, ty, -1).
    const float nx = 2.0f * point[0] - 1.0f;
    const float ny = 2.0f * point[1] - 1.0f;
    const QxCamera2::EdgeRatios& ratios = camera.getEdgeRatios();
    float tx = ratios[QxCamera2::eRightRatio];
    float ty = ratios[QxCamera2::eTopRatio];
    if (rotated)
        std::swap(tx, ty);
    QxVec3f v(nx * tx, -ny * ty, -1.0f);
    v.normalize();
    // The view matrix's rotation is orthonormal: its transpose carries eye directions into the world. Row k
    // as stored (column-major) is column k of that rotation.
    const QxMatrix4f& view = camera.getViewMatrix();
    // The translation, elements 12 to 14, is left out because a direction has no position.
    for (int k = 0; k < 3; ++k)
        direction[k] = v[0] * view[4 * k] + v[1] * view[4 * k + 1] + v[2] * view[4 * k + 2];
}

} // namespace QxEngine
