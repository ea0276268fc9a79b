#pragma once

#include "cameramodifiers/QxViewerModifier.h"

#include <cstdint>
#include <set>

// Keeps the camera from sinking under the ground: a vertical probe at the camera's position over the
// tagged spatials of the viewer's scene; when the ground found there lies above the camera, the camera is
// lifted onto it (position flag set, true). Otherwise, and without a viewer or a scene, nothing changes.
class QxGroundHeightGuard : public QxViewerModifier
{
public:
    // `tags` are tag ids of the scene's tag map, copied.
    QxGroundHeightGuard(QxEngine::QxSceneHost* viewer, const std::set<std::uint32_t>& tags);

    void setTags(const std::set<std::uint32_t>& tags) { mTags = tags; }
    const std::set<std::uint32_t>& getTags() const { return mTags; }

    bool apply(QxCameraState& state) override;

private:
    std::set<std::uint32_t> mTags;
};
