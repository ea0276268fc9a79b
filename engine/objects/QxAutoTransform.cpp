/*
 * Chooses between no turn and a half turn about z by comparing the node's world y axis with the
 * camera's up vector. update caches both inputs and the chosen turn, recomputes when one of them
 * or the node's transform changes, and otherwise reapplies the stored turn only if forced.
 */
#include "objects/QxAutoTransform.h"

#include "camera/QxCamera2.h"
#include "scene/QxUpdateVisitor.h"

#include <cmath>

namespace {

const float kFlip[9] = {-1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

bool differs(const QxVec3f& a, const QxVec3f& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return true;
    return false;
}

} // namespace

const QxMatrix3f QxAutoTransform::mscFlipMatrix(kFlip);

QxAutoTransform::QxAutoTransform() = default;

QxAutoTransform::~QxAutoTransform() = default;

bool QxAutoTransform::updateBound(QxBound*)
{
    return false;
}

bool QxAutoTransform::update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor,
                             bool force, bool transformChanged)
{
    QxCamera2* camera = visitor ? visitor->getCamera() : nullptr;
    bool upChanged = false;
    // A new step takes the camera's up vector at once: the camera may not move again for a long time.
    if (camera && (camera->hasChanged() || mDirty) && differs(camera->getUp(), mLastUp)) {
        mLastUp = camera->getUp();
        upChanged = true;
    }
    const bool worldChanged = !(world.getMatrix() == mLastWorld);
    if (worldChanged)
        mLastWorld = world.getMatrix();
    if (!upChanged && !worldChanged && !mDirty && !transformChanged) {
        // The stored turn goes back into the transform, yet false is returned because the turn
        // itself is the same.
        if (force)
            transform.setProduct(transform, mTransform);
        return false;
    }

    QxVec3f y = QxTransform::transformVector(mLastWorld, QxVec3f(0.0f, 1.0f, 0.0f));
    const float length = y.length();
    if (length > 0.0f)
        y /= length;
    // Only the sign matters: y (0, -1, 0) against up (0, 1, 0) gives -1 and flips, while a
    // sideways axis gives 0 and stays unturned.
    if (y.dot(mLastUp) < 0.0f)
        mTransform.setRotation(mscFlipMatrix);
    else
        mTransform.makeIdentity();
    mDirty = false;
    transform.setProduct(transform, mTransform);
    return true;
}
