#pragma once

#include "cameramodifiers/QxViewerModifier.h"

#include <cstdint>
#include <set>

// Keeps a walking camera at eye height over the ground: each step it probes the viewer's scene straight
// under the eye for surfaces facing up (on the nodes carrying one of the probe tags) and snaps the eye to
// the ground found there plus the eye height. A free camera snaps when its eye is closer to the ground
// than the capture distance; a snapped one stays snapped (following the ground) while the ground is
// within the hold distance, and is let go unmoved beyond it. While snapped the probe starts just above the
// last ground, so that a step onto a higher surface is found from below the eye. Main thread only.
class QxElevationProbe : public QxViewerModifier
{
public:
    // `tags` are tag ids of the scene's tag map.
    QxElevationProbe(QxEngine::QxSceneHost* viewer, const std::set<std::uint32_t>& tags, float captureDistance,
                     float holdDistance, float eyeHeight);

    // Moves the eye (position z, setting the position flag) when it snaps; true then. Without a viewer, a
    // scene or ground under the eye nothing changes.
    bool apply(QxCameraState& state) override;
    void setProbeTags(const std::set<std::uint32_t>& tags) { mTags = tags; }

    bool isSnapped() const { return mSnapped; }

private:
    static constexpr float mscMargin = 0.5f;

    bool mSnapped = false;
    float mCaptureDistance;
    float mHoldDistance;
    float mEyeHeight;
    std::set<std::uint32_t> mTags;
    float mProbeStartHeight = 0.0f;
};
