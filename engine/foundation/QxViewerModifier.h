#pragma once

class QxCameraState;

namespace QxEngine {
class QxViewer;
}

// Base of the camera modifiers that need the viewer. The viewer is not counted: it outlives its
// modifiers.
class QxViewerModifier
{
public:
    explicit QxViewerModifier(QxEngine::QxViewer* viewer) : mViewer(viewer) {}
    virtual ~QxViewerModifier() = default;

    void setViewer(QxEngine::QxViewer* viewer) { mViewer = viewer; }

    // Changes the state's position or orientation as needed (setting its flags); true when it changed it.
    virtual bool apply(QxCameraState& state) = 0;

protected:
    QxEngine::QxViewer* mViewer;
};
