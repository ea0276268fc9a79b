#pragma once

#include "cameramodifiers/QxCameraModifier.h"

namespace QxEngine {
class QxSceneHost;
}

// Base of the camera modifiers that need the viewer (as the scene sees it, QxSceneHost). The viewer is not
// counted: it outlives its modifiers.
class QxViewerModifier : public QxCameraModifier
{
public:
    explicit QxViewerModifier(QxEngine::QxSceneHost* viewer) : mViewer(viewer) {}
    ~QxViewerModifier() override = default;

    void setViewer(QxEngine::QxSceneHost* viewer) { mViewer = viewer; }

    // Changes the state's position or orientation as needed (setting its flags); true when it changed it.
    bool apply(QxCameraState& state) override = 0;

protected:
    QxEngine::QxSceneHost* mViewer;
};
