#include "objects/QxOrientationConstraintTransformer.h"

#include "bounds/QxBound.h"
#include "camera/QxCamera2.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxUpdateVisitor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool differs(const QxVec3f& a, const QxVec3f& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return true;
    return false;
}

QxQuatf normalized(const QxQuatf& q)
{
    const float length = q.length();
    return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}

// The point's rotation for the angles about its heading, pitch and roll axes: q_roll x q_pitch x q_heading,
// the pitch turning the other way round its axis so that a camera's pitch measured from the horizontal
// stands the point up towards it.
QxQuatf rotationOf(const float angles[3])
{
    const QxQuatf heading =
        normalized(QxQuatf(0.0f, 0.0f, std::sin(angles[0] / 2.0f), std::cos(angles[0] / 2.0f)));
    const QxQuatf pitch = normalized(QxQuatf(-std::sin(angles[1] / 2.0f), 0.0f, 0.0f, std::cos(angles[1] / 2.0f)));
    const QxQuatf roll = normalized(QxQuatf(0.0f, std::sin(angles[2] / 2.0f), 0.0f, std::cos(angles[2] / 2.0f)));
    return roll * pitch * heading;
}

// The camera's angles, pitch measured from the horizontal.
QxVec3f cameraAngles(const QxCamera2& camera)
{
    QxVec3f euler = camera.getOrientation().toEulerAngles(4);
    euler[1] = std::numbers::pi_v<float> / 2.0f - euler[1];
    return euler;
}

bool sameBits(const QxVec3f& a, const QxVec3f& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The rotation for the constraints: the camera's own angles, or half turns decided by where the point's
// axes, turned by the world's linear part, lie against the camera.
QxQuatf computeRotation(const QxCamera2& camera, const std::int32_t constraints[3], const QxMatrix4f& world)
{
    const QxVec3f direction = camera.getDirection(), up = camera.getUp();
    const QxVec3f euler = cameraAngles(camera);
    // The axis each angle turns about, and the camera's reference for a half turn about it.
    const QxVec3f axes[3] = {QxVec3f(1.0f, 0.0f, 0.0f), QxVec3f(0.0f, 1.0f, 0.0f), QxVec3f(0.0f, 0.0f, 1.0f)};
    const QxVec3f references[3] = {up.cross(direction), up, direction};
    float angles[3] = {0.0f, 0.0f, 0.0f};
    QxQuatf rotation;
    for (int i = 0; i < 3; ++i) {
        if (constraints[i] == 2) {
            angles[i] = euler[i];
        } else if (constraints[i] != 0) {
            const QxMatrix4f turned = world * QxMatrix4f(rotation);
            QxVec3f axis = QxTransform::transformVector(turned, axes[i]);
            const float length = axis.length();
            if (length > 0.0f)
                axis /= length;
            angles[i] = axis.dot(references[i]) > 0.0f ? std::numbers::pi_v<float> : 0.0f;
        }
        rotation = rotationOf(angles);
    }
    return rotation;
}

// The rotation is a function of the camera's axes, the constraints and the linear part of the point's world
// transform (its translation only ever meets the zeros of the rotation), the same for every point of a map
// that are placed alike: a frame computes it once, not once per point. One entry, keyed on the exact
// values, so that a hit gives the very rotation a computation would.
struct RotationShare
{
    QxVec3f mRight;
    QxVec3f mDirection;
    QxVec3f mUp;
    std::int32_t mConstraints[3] = {-1, -1, -1};
    float mLinear[9] = {};
    QxQuatf mRotation;
    bool mValid = false;
};

QxQuatf sharedRotation(const QxCamera2& camera, const std::int32_t constraints[3], const QxMatrix4f& world)
{
    // A translation that is not finite reaches the product with the rotation's zeros: no sharing then.
    if (!std::isfinite(world[12]) || !std::isfinite(world[13]) || !std::isfinite(world[14]))
        return computeRotation(camera, constraints, world);
    const float linear[9] = {world[0], world[1], world[2], world[4], world[5],
                             world[6], world[8], world[9], world[10]};
    thread_local RotationShare share;
    const QxVec3f right = camera.getRight(), direction = camera.getDirection(), up = camera.getUp();
    if (share.mValid && sameBits(share.mRight, right) && sameBits(share.mDirection, direction) &&
        sameBits(share.mUp, up) && std::equal(constraints, constraints + 3, share.mConstraints) &&
        std::equal(linear, linear + 9, share.mLinear))
        return share.mRotation;
    share.mRotation = computeRotation(camera, constraints, world);
    share.mRight = right;
    share.mDirection = direction;
    share.mUp = up;
    std::copy(constraints, constraints + 3, share.mConstraints);
    std::copy(linear, linear + 9, share.mLinear);
    share.mValid = true;
    return share.mRotation;
}

} // namespace

QxOrientationConstraintTransformer::QxOrientationConstraintTransformer()
{
    mConstraints.mHeading = 2;
    mConstraints.mPitch = 2;
    mConstraints.mRoll = 2;
}

QxOrientationConstraintTransformer::~QxOrientationConstraintTransformer() = default;

void QxOrientationConstraintTransformer::setConstraints(const QxEngine::QxOrientationConstraints& constraints)
{
    mConstraints = constraints;
    mAllFree = constraints.mHeading == 0 && constraints.mPitch == 0 && constraints.mRoll == 0;
    setDirty();
}

void QxOrientationConstraintTransformer::setDirty()
{
    mDirty = true;
    QxSpatialCallback::wakeUpdatePass();
}

bool QxOrientationConstraintTransformer::updateBound(QxBound* bound)
{
    if (!bound || !bound->isValid())
        return false;
    if (mConstraints.mHeading != 2 && mConstraints.mPitch != 2 && mConstraints.mRoll != 2)
        return false;
    bound->centerOnOrigin();
    return true;
}

bool QxOrientationConstraintTransformer::update(const QxTransform& world, QxTransform& transform,
                                                QxUpdateVisitor* visitor, bool force, bool transformChanged)
{
    QxCamera2* camera = visitor ? visitor->getCamera() : nullptr;
    bool seen = false;
    if (camera && camera->hasChanged()) {
        if (differs(camera->getDirection(), mLastDirection)) {
            mLastDirection = camera->getDirection();
            seen = true;
        }
        if (differs(camera->getUp(), mLastUp)) {
            mLastUp = camera->getUp();
            seen = true;
        }
    }
    if (!(world.getMatrix() == mLastWorld)) {
        mLastWorld = world.getMatrix();
        seen = true;
    }

    if (mAllFree) {
        if (mDirty || transformChanged) {
            mTransform.makeIdentity();
            mDirty = false;
            force = true;
        }
    } else if (camera && (seen || mDirty || transformChanged)) {
        const QxVec3f direction = camera->getDirection(), up = camera->getUp();
        mLastDirection = direction;
        mLastUp = up;
        const std::int32_t constraints[3] = {mConstraints.mHeading, mConstraints.mPitch, mConstraints.mRoll};
        const QxQuatf rotation = sharedRotation(*camera, constraints, world.getMatrix());
        mTransform.makeIdentity();
        mTransform.setRotation(rotation);
        mDirty = false;
        transform.setProduct(transform, mTransform);
        return true;
    }
    if (force)
        transform.setProduct(transform, mTransform);
    return force;
}
