#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "cameramodifiers/QxCameraState.h"

#include <cstdint>
#include <set>

namespace QxEngine {
class QxSceneHost;
}

// Keeps a walking camera on the surfaces under it. It compares the new state with the state before the
// motion (the reference, set by the owner before each check) and drops a vertical probe a little ahead of
// the horizontal motion into the tagged spatials. Of the upward surfaces found, it picks the one to stand
// on: the lowest ones that rest on nothing walkable below, preferring smaller spatials and then the surface
// nearest the probe's height. A surface above the reference lets the camera climb in place by at most the
// length of the motion (so a wall is not walked through); a lower one puts the camera on it. Either way the
// orientation goes back to the reference's. A surface more than the height offset below the probe with
// nothing under it means the camera is flying: nothing is changed.
//
// A state that has not moved gives no probe and no change.
class QxElevationCollisionModifier : public QxCameraModifier
{
public:
    // The viewer is borrowed; the tag set starts as its "Tile" tag. Without a viewer nothing is ever changed.
    explicit QxElevationCollisionModifier(QxEngine::QxSceneHost* viewer);

    // Replaces the tags probed. When the viewer knows a "terrain" tag, the terrain-only rule follows
    // whether the set holds it.
    void setTags(const std::set<std::uint32_t>& tags);
    const std::set<std::uint32_t>& getTags() const { return mTags; }
    bool isTerrainOnly() const { return mTerrainOnly; }
    // How far ahead of the horizontal motion the probe goes.
    void setProbeDistance(float distance) { mProbeDistance = distance; }
    // The state before the motion: flags, position and orientation.
    void setReferencePose(const QxCameraState& reference);
    // The height kept above a surface.
    void setHeightOffset(float offset) { mHeightOffset = offset; }

    bool apply(QxCameraState& state) override;

private:
    QxEngine::QxSceneHost* mViewer;
    std::set<std::uint32_t> mTags;
    float mProbeDistance = 0.0f;
    QxCameraState mReference;
    float mHeightOffset = 0.0f;
    bool mTerrainOnly = false;
};
