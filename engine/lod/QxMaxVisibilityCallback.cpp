/*
 * Hides or shows the children of a layer's host node according to the camera's distance from the
 * node's update bound. Each update compares that distance with the ramp, then adds or removes an
 * integer context on the children that need it. The contexts themselves hold the state, so nothing
 * is remembered between updates.
 */
#include "lod/QxMaxVisibilityCallback.h"

#include "bounds/QxBound.h"
#include "camera/QxCamera2.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxUpdateVisitor.h"

QxMaxVisibilityCallback::QxMaxVisibilityCallback(double ramp, const QxSpatialTag& cullTag)
    : mRamp(ramp), mCullTag(cullTag)
{}

void QxMaxVisibilityCallback::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxMaxVisibilityCallback::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial,
                                           QxUpdateVisitor* visitor)
{
    QxCamera2* camera = visitor ? visitor->getCamera() : nullptr;
    QxNode* group = spatial ? spatial->asNode() : nullptr;
    if (type != QxSpatial::eUpdateCallback || !camera || !group)
        return;
    double distance = 0.0;
    const QxBound* bound = group->getUpdateBound();
    if (bound && bound->isValid())
        distance = bound->getPointDistance(camera->getPosition());
    // The comparison is strict: with a ramp of 100, a distance of 99.9 shows the children and 100
    // hides them.
    const bool near = mRamp > distance;

    bool changed = false;
    for (const QxRefPtr<QxSpatial>& child : group->getChildren()) {
        if (!child)
            continue;
        const QxSpatialContext* context = child->getContext(mCullTag);
        const QxIntContext* value = context ? context->asIntContext() : nullptr;
        if (near && value && value->getValue() == 1) {
            // This reference keeps the context alive after the child lets go of it, so that it can
            // still be recycled.
            QxRefPtr<QxSpatialContext> detached(child->getContext(mCullTag));
            child->setContext(mCullTag, nullptr);
            QxIntContext::recycle(std::move(detached));
        } else if (!near && !context) {
            // Reached only when the child has no context at all under the tag, so an existing
            // value is not overwritten and further updates from afar change nothing.
            child->setContext(mCullTag, QxIntContext::obtain(1).get());
        } else
            continue;
        child->setContextDirty(true);
        changed = true;
    }
    // The cull must run again to see the children appear or go.
    if (changed)
        visitor->setChanged();
}
