/*
 * Holds a moving eye at a set height above the ground found under it, switching between a free and
 * a snapped state with a distance limit for each.
 */
#include "manipulators/QxElevationProbe.h"

#include "cameramodifiers/QxCameraState.h"
#include "hosts/QxSceneHost.h"
#include "picking/QxProbeQuery.h"
#include "scene/QxNode.h"

#include <cmath>

QxElevationProbe::QxElevationProbe(QxEngine::QxSceneHost* viewer, const std::set<std::uint32_t>& tags,
                                   float captureDistance, float holdDistance, float eyeHeight)
    : QxViewerModifier(viewer), mCaptureDistance(captureDistance), mHoldDistance(holdDistance),
      mEyeHeight(eyeHeight), mTags(tags)
{}

bool QxElevationProbe::apply(QxCameraState& state)
{
    QxNode* root = mViewer ? mViewer->getSceneRoot() : nullptr;
    if (!root)
        return false;
    QxVec3f start = state.mPosition;
    if (mSnapped)
        start[2] = mProbeStartHeight;
    QxProbeQuery probe(start, mTags, false);
    root->accept(probe);
    if (!probe.hasHit())
        return false;
    const float ground = probe.getDistance();
    const float difference = std::fabs(state.mPosition[2] - ground);
    // The negated comparisons make a NaN difference release the camera. With distances 3 and 10
    // over ground at 5, a free eye at 7.9 snaps, while a snapped one holds up to 15.
    if (mSnapped ? !(difference <= mHoldDistance) : !(difference < mCaptureDistance)) {
        mSnapped = false;
        return false;
    }
    state.mPosition[2] = ground + mEyeHeight;
    state.mPositionChanged = true;
    mProbeStartHeight = ground + mscMargin;
    mSnapped = true;
    return true;
}
