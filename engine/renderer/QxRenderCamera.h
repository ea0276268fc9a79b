#pragma once

#include "foundation/QxMatrix.h"

// What the rendering core and its back ends read of the camera that draws a frame: its matrices, its
// position and its view direction. The camera module's camera implements it, so that shader values, render
// bins and the renderer know no camera class. Main thread only, like the camera itself. The getters that are
// not const bring a lazily derived matrix up to date; that does not change the camera.
class QxRenderCamera
{
public:
    virtual ~QxRenderCamera() = default;

    // World to eye.
    virtual const QxMatrix4f& getViewMatrix() = 0;
    // The view matrix without its translation.
    virtual const QxMatrix4f& getViewRotationMatrix() = 0;
    // Depth range -1..1.
    virtual const QxMatrix4f& getProjectionMatrix() const = 0;
    // Depth range 0..1.
    virtual const QxMatrix4f& getZeroToOneProjectionMatrix() = 0;
    // The field of view with a fixed depth mapping (near 0.1, far 1 + sqrt(3)), for geometry drawn at a
    // fixed distance around the eye.
    virtual const QxMatrix4f& getFixedDepthProjectionMatrix() = 0;
    // The field of view (the frustum's edges rescaled from the near plane to nearDistance) as a perspective
    // projection between nearDistance and farDistance, depth range -1..1. False, and the matrix untouched,
    // while the camera has no frustum (a near distance of 0).
    virtual bool getFieldOfViewProjection(float nearDistance, float farDistance, QxMatrix4f& projection) const = 0;

    // In scene units.
    virtual const QxVec3f& getPosition() const = 0;
    virtual QxVec3f getDirection() const = 0;
};
