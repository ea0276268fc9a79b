/*
 * Lifts a camera that has sunk below the scene's surface, by probing at its position and writing
 * the height found back into the state.
 */
#include "picking/QxSpatialLayoutPicker.h"

#include "cameramodifiers/QxCameraState.h"
#include "hosts/QxSceneHost.h"
#include "picking/QxProbeFinestQuery.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"

QxSpatialLayoutPicker::QxSpatialLayoutPicker(QxEngine::QxSceneHost* viewer, const std::set<QxSpatialTag>& tags)
    : QxViewerModifier(viewer), mTags(tags)
{
    if (mViewer && mViewer->getTagMap())
        mSpatialLayoutTag = mViewer->getTagMap()->getOrCreateTag("spatialLayout");
}

bool QxSpatialLayoutPicker::apply(QxCameraState& state)
{
    QxNode* root = mViewer ? mViewer->getSceneRoot() : nullptr;
    if (!root)
        return false;
    std::set<std::uint32_t> tags;
    for (const QxSpatialTag& tag : mTags)
        tags.insert(tag.getValue());
    // The probe is one-sided, so a face looking down, such as a ceiling, cannot lift the camera.
    QxProbeFinestQuery probe(state.mPosition, tags, false, mSpatialLayoutTag);
    root->accept(probe);
    // With the surface at 12, a camera at 10 goes up to 12 and one at 15 stays.
    if (!probe.hasHit() || !(probe.getDistance() > state.mPosition.z()))
        return false;
    state.mPosition.z() = probe.getDistance();
    state.mPositionChanged = true;
    return true;
}
