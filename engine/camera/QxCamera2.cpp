/*
 * Turns a camera's frustum and axes into matrices. Both frustum setters store the edges and their
 * ratios to near, then go through updateProjection, which rebuilds the main projection at once and
 * marks the two derived ones stale. The position and orientation setters mark the view stale, and
 * the next getter rebuilds the view and its rotation together. Getters that rebuild return
 * references to members, so a later rebuild changes what an earlier caller still refers to.
 */
#include "camera/QxCamera2.h"

#include "maths/QxAngles.h"

#include <cmath>

namespace {

QxMatrix4f zeroMatrix()
{
    static const float zeros[16] = {};
    return QxMatrix4f(zeros);
}

// Sums x, then y, then z, so the view matrix rounds the same way wherever it is built.
float dot(const QxVec3f& a, const QxVec3f& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// The perspective flag is set only here. setPerspective does not alter it, so a camera built with
// false still gets an orthographic matrix from the edges that method computes.
QxCamera2::QxCamera2(bool perspective) : mProjection(zeroMatrix()), mPerspective(perspective) {}

void QxCamera2::setPerspective(float fovy, float aspect, float nearDistance, float farDistance)
{
    // Half the view's height at distance 1: a field of view of 90 degrees gives t = 1, and with
    // aspect 2 the ratios are -2, 2, 1 and -1.
    const float t = std::tan(qxToRadians(fovy * 0.5f));
    mEdgeRatios[eLeftRatio] = -(t * aspect);
    mEdgeRatios[eRightRatio] = t * aspect;
    mEdgeRatios[eTopRatio] = t;
    mEdgeRatios[eBottomRatio] = -t;

    // With near at 0.1 the limit is about 100,000, so a far of 500,000 is cut to that. The cap
    // keeps (f + n) / (f - n) distinguishable from 1 in single precision.
    const float farLimit = nearDistance * 1000000.0f;
    mFrustum[eNear] = nearDistance;
    mFrustum[eFar] = farLimit < farDistance ? farLimit : farDistance;
    mFrustum[eTop] = t * nearDistance;
    mFrustum[eBottom] = -mFrustum[eTop];
    mFrustum[eRight] = aspect * mFrustum[eTop];
    mFrustum[eLeft] = -mFrustum[eRight];
    updateProjection();
}

void QxCamera2::setFrustum(float nearDistance, float farDistance, float bottom, float top, float left, float right)
{
    mFrustum[eNear] = nearDistance;
    mFrustum[eFar] = farDistance;
    mFrustum[eBottom] = bottom;
    mFrustum[eTop] = top;
    mFrustum[eLeft] = left;
    mFrustum[eRight] = right;
    // Near must not be zero, or these divisions give infinities or NaN.
    mEdgeRatios[eLeftRatio] = left / nearDistance;
    mEdgeRatios[eRightRatio] = right / nearDistance;
    mEdgeRatios[eTopRatio] = top / nearDistance;
    mEdgeRatios[eBottomRatio] = bottom / nearDistance;
    updateProjection();
}

void QxCamera2::fillProjection(QxMatrix4f& m, bool zeroToOne) const
{
    const float n = mFrustum[eNear], f = mFrustum[eFar];
    const float b = mFrustum[eBottom], t = mFrustum[eTop], l = mFrustum[eLeft], r = mFrustum[eRight];
    // Far and near, top and bottom, and right and left must each differ, or a reciprocal becomes
    // infinite.
    const float invFN = 1.0f / (f - n), invTB = 1.0f / (t - b), invRL = 1.0f / (r - l);
    m = zeroMatrix();
    if (mPerspective) {
        m(0, 0) = 2.0f * n * invRL;
        m(1, 1) = 2.0f * n * invTB;
        // Off-centre terms; zero for the symmetric frusta the system builds.
        m(0, 2) = (r + l) * invRL;
        m(1, 2) = (t + b) * invTB;
        // With near 1 and far 3 the -1..1 row is (-2, -3): z = -1 gives -1 / 1 = -1 and z = -3
        // gives 3 / 3 = 1. The 0..1 row is (-1.5, -1.5), giving 0 and 1 at the same planes.
        m(2, 2) = zeroToOne ? -f * invFN : -(f + n) * invFN;
        m(2, 3) = zeroToOne ? -f * n * invFN : -2.0f * f * n * invFN;
        m(3, 2) = -1.0f;
    } else {
        m(0, 0) = 2.0f * invRL;
        m(1, 1) = 2.0f * invTB;
        m(0, 3) = -(r + l) * invRL;
        m(1, 3) = -(t + b) * invTB;
        // Here w stays 1, so depth is linear: with near 1 and far 3 the -1..1 row is (-1, -2),
        // which takes z = -1 to -1 and z = -3 to 1.
        m(2, 2) = zeroToOne ? -invFN : -2.0f * invFN;
        m(2, 3) = zeroToOne ? -n * invFN : -(f + n) * invFN;
        m(3, 3) = 1.0f;
    }
}

void QxCamera2::updateProjection()
{
    fillProjection(mProjection, false);
    mZeroToOneDirty = true;
    mFixedDepthDirty = true;
}

const QxMatrix4f& QxCamera2::getZeroToOneProjectionMatrix()
{
    if (mZeroToOneDirty) {
        fillProjection(mZeroToOneProjection, true);
        mZeroToOneDirty = false;
    }
    return mZeroToOneProjection;
}

bool QxCamera2::getFieldOfViewProjection(float nearDistance, float farDistance, QxMatrix4f& projection) const
{
    // Near is zero until a frustum has been set; the output matrix is then left untouched.
    if (mFrustum[eNear] == 0.0f)
        return false;
    // Scaling the edges with near keeps their ratios: near 0.1 and top 0.05 asked for at near 1
    // become top 0.5, still half of near.
    const float scale = nearDistance / mFrustum[eNear];
    QxCamera2 rescaled(true);
    rescaled.setFrustum(nearDistance, farDistance, mFrustum[eBottom] * scale, mFrustum[eTop] * scale,
                        mFrustum[eLeft] * scale, mFrustum[eRight] * scale);
    projection = rescaled.getProjectionMatrix();
    return true;
}

const QxMatrix4f& QxCamera2::getFixedDepthProjectionMatrix()
{
    if (mFixedDepthDirty) {
        // The edges rescaled to a near plane at 0.1 (multiplied first, then divided), so the x and y
        // scales are the projection's; the depth row is fixed for near 0.1 and far 1 + sqrt(3).
        const float n = mFrustum[eNear];
        const float l = mFrustum[eLeft] * 0.1f / n, r = mFrustum[eRight] * 0.1f / n;
        const float b = mFrustum[eBottom] * 0.1f / n, t = mFrustum[eTop] * 0.1f / n;
        QxMatrix4f& m = mFixedDepthProjection;
        m = zeroMatrix();
        m(0, 0) = 0.2f / (r - l);
        m(1, 1) = 0.2f / (t - b);
        m(0, 2) = (r + l) / (r - l);
        m(1, 2) = (t + b) / (t - b);
        // These are -(f + n) / (f - n) and -2fn / (f - n) for those two planes: about 2.832 /
        // 2.632 and 0.5464 / 2.632, both negated.
        m(2, 2) = -1.0759863f;
        m(2, 3) = -0.20759861f;
        m(3, 2) = -1.0f;
        mFixedDepthDirty = false;
    }
    return mFixedDepthProjection;
}

void QxCamera2::setPosition(const QxVec3f& position)
{
    mPosition = position;
    mViewDirty = true;
    mChanged = true;
}

void QxCamera2::setOrientation(const QxVec3f& direction, const QxVec3f& up, const QxVec3f& right)
{
    mDirection = direction;
    mUp = up;
    mRight = right;
    mViewDirty = true;
    mChanged = true;
}

const QxMatrix4f& QxCamera2::getViewMatrix()
{
    if (mViewDirty)
        updateViewMatrices();
    return mView;
}

const QxMatrix4f& QxCamera2::getViewRotationMatrix()
{
    if (mViewDirty)
        updateViewMatrices();
    return mViewRotation;
}

void QxCamera2::updateViewMatrices()
{
    QxMatrix4f& v = mView;
    v.makeIdentity();
    for (int c = 0; c < 3; ++c) {
        // The axes form the rows, with the direction negated because eye space looks along -z.
        // With the default axes and the position at (0, 0, 5), the last row's translation is -5,
        // which puts the world origin 5 units in front of the eye.
        v(0, c) = mRight[c];
        v(1, c) = mUp[c];
        v(2, c) = -mDirection[c];
    }
    v(0, 3) = -dot(mRight, mPosition);
    v(1, 3) = -dot(mUp, mPosition);
    v(2, 3) = dot(mDirection, mPosition);
    mViewRotation = v;
    mViewRotation(0, 3) = mViewRotation(1, 3) = mViewRotation(2, 3) = 0.0f;
    mViewDirty = false;
}

QxQuatf QxCamera2::getOrientation() const
{
    // Right along +x, direction along +y and up along +z make this the identity, so the unrotated
    // camera looks along +y. The result is normalised because the axes are stored as passed and
    // need not be unit length.
    const float m[3][3] = {{mRight[0], mRight[1], mRight[2]},
                           {mDirection[0], mDirection[1], mDirection[2]},
                           {mUp[0], mUp[1], mUp[2]}};
    const QxQuatf q = QxQuatf::fromRotation(m);
    const float length = q.length();
    return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}
