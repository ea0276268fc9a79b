#pragma once

#include "foundation/QxMatrix.h"
#include "renderer/QxRenderCamera.h"

// The engine's camera: a position, three axes (direction, up, right) and a view frustum, from which it
// derives the view matrix and its projections. A plain value: no reference count, no lock; main thread
// only. The projection is rebuilt eagerly on every frustum change; the view, view-rotation, zero-to-one and
// fixed-depth matrices lazily, at most once per change. A projection change does not raise the changed
// flag: owners call setChanged themselves. The rendering core reads it as its render camera.
class QxCamera2 : public QxRenderCamera
{
public:
    // Indices of getFrustum: distances on the near plane, in eye space.
    enum FrustumIndex
    {
        eNear = 0,
        eFar = 1,
        eBottom = 2,
        eTop = 3,
        eLeft = 4,
        eRight = 5
    };
    // Indices of getEdgeRatios: the frustum edges divided by near.
    enum EdgeRatioIndex
    {
        eLeftRatio = 0,
        eRightRatio = 1,
        eTopRatio = 2,
        eBottomRatio = 3
    };
    using Frustum = float[6];
    using EdgeRatios = float[4];

    // The frustum, edge ratios and projection are zero until setPerspective or setFrustum.
    explicit QxCamera2(bool perspective);

    bool isPerspective() const { return mPerspective; }

    // Vertical field of view in degrees, aspect = width / height. Far is clamped to near x 1,000,000.
    void setPerspective(float fovy, float aspect, float nearDistance, float farDistance);
    // Stores the six values unchanged.
    void setFrustum(float nearDistance, float farDistance, float bottom, float top, float left, float right);
    const Frustum& getFrustum() const { return mFrustum; }
    const EdgeRatios& getEdgeRatios() const { return mEdgeRatios; }
    void updateProjection();

    // Depth range -1..1; always current.
    const QxMatrix4f& getProjectionMatrix() const override { return mProjection; }
    // Depth range 0..1.
    const QxMatrix4f& getZeroToOneProjectionMatrix() override;
    // The camera's field of view with a fixed depth mapping (near 0.1, far 1 + sqrt(3)), whatever its near
    // and far planes and its perspective flag: for geometry drawn at a fixed distance around the eye.
    const QxMatrix4f& getFixedDepthProjectionMatrix() override;
    // Always in perspective, whatever the camera's perspective flag.
    bool getFieldOfViewProjection(float nearDistance, float farDistance, QxMatrix4f& projection) const override;

    const QxVec3f& getPosition() const override { return mPosition; }
    void setPosition(const QxVec3f& position);
    QxVec3f getDirection() const override { return mDirection; }
    QxVec3f getUp() const { return mUp; }
    QxVec3f getRight() const { return mRight; }
    // Stored exactly as passed: no normalisation, no orthogonalisation.
    void setOrientation(const QxVec3f& direction, const QxVec3f& up, const QxVec3f& right);

    // World to eye.
    const QxMatrix4f& getViewMatrix() override;
    // The view matrix without its translation.
    const QxMatrix4f& getViewRotationMatrix() override;
    void updateViewMatrices();

    // Unit quaternion carrying the camera's right, direction and up axes onto x, y and z.
    QxQuatf getOrientation() const;

    void setChanged(bool changed) { mChanged = changed; }
    bool hasChanged() const { return mChanged; }

private:
    void fillProjection(QxMatrix4f& m, bool zeroToOne) const;

    EdgeRatios mEdgeRatios = {0.0f, 0.0f, 0.0f, 0.0f};
    Frustum mFrustum = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    QxMatrix4f mProjection;
    QxMatrix4f mView;
    QxMatrix4f mViewRotation;
    QxMatrix4f mZeroToOneProjection;
    QxMatrix4f mFixedDepthProjection;
    QxVec3f mPosition;
    QxVec3f mDirection{0.0f, 0.0f, -1.0f};
    QxVec3f mUp{0.0f, 1.0f, 0.0f};
    QxVec3f mRight{1.0f, 0.0f, 0.0f};
    bool mZeroToOneDirty = true;
    bool mFixedDepthDirty = true;
    bool mViewDirty = true;
    bool mPerspective;
    bool mChanged = true;
};
