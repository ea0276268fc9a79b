#pragma once

#include "foundation/QxCameraModifier.h"

namespace QxEngine {
class QxViewer;
}

// Base of the camera modifiers that need the viewer. The viewer is not counted: it outlives its
// modifiers.
class QxViewerModifier : public QxCameraModifier
{
public:
    explicit QxViewerModifier(QxEngine::QxViewer* viewer) : mViewer(viewer) {}
    ~QxViewerModifier() override = default;

    void setViewer(QxEngine::QxViewer* viewer) { mViewer = viewer; }

    // Changes the state's position or orientation as needed (setting its flags); true when it changed it.
    bool apply(QxCameraState& state) override = 0;

protected:
    QxEngine::QxViewer* mViewer;
};
