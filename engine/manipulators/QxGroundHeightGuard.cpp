/*
 * Probes the tagged spatials at the camera's position and raises its z to the value the probe
 * reports when that is higher.
 */
#include "manipulators/QxGroundHeightGuard.h"

#include "cameramodifiers/QxCameraState.h"
#include "hosts/QxSceneHost.h"
#include "picking/QxProbeQuery.h"
#include "scene/QxNode.h"

QxGroundHeightGuard::QxGroundHeightGuard(QxEngine::QxSceneHost* viewer, const std::set<std::uint32_t>& tags)
    : QxViewerModifier(viewer), mTags(tags)
{}

bool QxGroundHeightGuard::apply(QxCameraState& state)
{
    QxNode* root = mViewer ? mViewer->getSceneRoot() : nullptr;
    if (!root)
        return false;
    QxProbeQuery probe(state.mPosition, mTags, false);
    root->accept(probe);
    // Written as a negated comparison so that a NaN distance also leaves the camera alone.
    if (!probe.hasHit() || !(probe.getDistance() > state.mPosition[2]))
        return false;
    state.mPosition[2] = probe.getDistance();
    state.mPositionChanged = true;
    return true;
}
