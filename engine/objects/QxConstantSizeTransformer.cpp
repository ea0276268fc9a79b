/*
 * Scales a node by its eye-space depth, capped at a maximum. The setters mark the step dirty and
 * wake the update pass; update then recomputes the scale, even for a camera at rest, and
 * multiplies it into the transform when it changed or is forced. updateBound works without the
 * camera, from the maximum scale alone.
 */
#include "objects/QxConstantSizeTransformer.h"

#include "bounds/QxBound.h"
#include "camera/QxCamera2.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxUpdateVisitor.h"

#include <algorithm>

QxConstantSizeTransformer::QxConstantSizeTransformer(float maxScale, float distance)
    : mMaxScale(maxScale), mDistance(distance)
{}

QxConstantSizeTransformer::~QxConstantSizeTransformer() = default;

void QxConstantSizeTransformer::setMaxScale(float maxScale)
{
    mMaxScale = maxScale;
    setDirty();
}

void QxConstantSizeTransformer::setDistance(float distance)
{
    mDistance = distance;
    setDirty();
}

void QxConstantSizeTransformer::setDirty()
{
    mDirty = true;
    QxSpatialCallback::wakeUpdatePass();
}

bool QxConstantSizeTransformer::updateBound(QxBound* bound)
{
    if (mMaxScale == 1.0f || !bound)
        return false;
    QxTransform scale;
    scale.setScale(mMaxScale);
    bound->transform(scale);
    return true;
}

bool QxConstantSizeTransformer::update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor,
                                       bool force, bool transformChanged)
{
    if (mMaxScale == 1.0f && mDistance == 0.0f)
        return false;
    QxCamera2* camera = visitor ? visitor->getCamera() : nullptr;
    bool changed = false;
    if (camera && (camera->hasChanged() || mDirty || transformChanged)) {
        // The depth of the node's origin: the eye-space z, negative in front of the camera.
        const QxVec3f p = world.getTranslation();
        const QxMatrix4f& view = camera->getViewMatrix();
        const float z = view(2, 0) * p[0] + view(2, 1) * p[1] + view(2, 2) * p[2] + view(2, 3);
        // With distance 100 and maximum 2, z = -50 gives 0.5 and z = -300 gives 3, cut to 2.
        // std::min returns its first argument when that is not a number, so the test below still
        // sees it.
        float scale = mDistance != 0.0f ? std::min(-z / mDistance, mMaxScale) : mMaxScale;
        // Also catches a depth that is not a number.
        if (!(scale > 0.0f))
            scale = 0.0f;
        changed = scale != mTransform.getUniformScale();
        if (changed)
            mTransform.setScale(scale);
        // Cleared only here, so an update without a camera leaves the work pending.
        mDirty = false;
    }
    if (changed || force)
        transform.setProduct(transform, mTransform);
    return changed;
}
