#pragma once

#include "foundation/QxVector.h"
#include "maths/QxScreenTransform.h"

class QxCamera2;

namespace QxEngine {

// What the viewer's camera takes in: the fields of view, which follow the window's size through the angle
// of one pixel (a larger window shows more, not the same bigger), and the clip planes. The traversals and
// the cull use the full depth range, from the minimum near to the maximum far distance; the draw uses the
// range fitted to what the last cull drew, no deeper than the largest far-to-near ratio allows.
//
// The viewer owns one; the selected dataset sets its limits. Main thread only.
class QxViewVolume
{
public:
    // A field of view of 52 degrees over 400 pixels; near 0.5, far 100000, far-to-near ratio 100000.
    QxViewVolume();
    QxViewVolume(const QxViewVolume&) = delete;
    QxViewVolume& operator=(const QxViewVolume&) = delete;

    // The fields of view of a window of that size, in pixels.
    void setWindowSize(unsigned width, unsigned height);
    // The angle of one pixel becomes tan(degrees / 2) over half of `width` (not 0); the fields of view
    // follow at the next setWindowSize.
    void setFieldOfView(double degrees, unsigned width);
    // Radians.
    float getHorizontalFov() const { return mHorizontalFov; }
    float getVerticalFov() const { return mVerticalFov; }

    // The minimum near distance, the maximum far distance (the end of the full range) and the largest ratio
    // of the fitted far plane to the fitted near plane.
    void setLimits(float minimumNear, float maximumFar, float farToNearRatio);
    // The minimum near distance, and the ratio far / near; the maximum far distance stays.
    void setClipRange(float nearDistance, float farDistance);
    float getMinimumNear() const { return mNear; }
    float getMaximumFar() const { return mFar; }
    float getFarToNearRatio() const { return mFarToNearRatio; }

    // The clip planes for what a cull drew between the depths `nearest` and `farthest` (infinite, +inf and
    // -inf, when it drew nothing): near = max(0.9 x nearest, minimum near), far = min(1.1 x farthest,
    // near x ratio); near = the minimum near when nothing was drawn, far = near x ratio when it is not a
    // finite distance beyond near.
    void fitClipPlanes(float nearest, float farthest, float& nearPlane, float& farPlane) const;
    // The camera's perspective: the vertical field of view, the screen's aspect (square for an empty window)
    // and the planes, of which one closer to 0 than 1e-6 becomes 0.1 (near) or 10 (far).
    void applyTo(QxCamera2& camera, const QxScreenTransform& screen, float nearDistance, float farDistance) const;
    // Unit world-space direction through a normalised screen point ((0, 0) top left, (0.5, 0.5) centre) of
    // the camera's frustum; on a rotated screen the frustum's width runs along the screen's height.
    static void computeViewRay(QxCamera2& camera, bool rotated, const float point[2],
                               QxVector<3, float>& direction);

private:
    // Radians.
    float mHorizontalFov = 0.0f;
    float mVerticalFov = 0.0f;
    double mPixelAngle;
    float mNear = 0.5f;
    float mFar = 100000.0f;
    float mFarToNearRatio = 100000.0f;
};

} // namespace QxEngine
