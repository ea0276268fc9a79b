#pragma once

#include "foundation/QxPosition.h"
#include "foundation/QxVector.h"
#include "scene/QxSpatialCallback.h"

namespace QxEngine {
class QxSceneHost;
}

namespace Qx3DModule {
class QxLinkPrivate;
}

// Keeps a link's band (Qx3DModule::QxLinkPrivate) facing the camera: the update and update-bound callback
// of the band's visual. A still band (no texture, or a speed of 0) is rebuilt only when the camera's right
// vector turns by more than 1e-6 in a component, when an end moves in the scene, or when the width or the
// texture ratio changes; a scrolling band at every update pass that reaches it. A rebuild rewrites the four
// positions and the visual's bounds, and the texture matrix "uDiffuseMatrix" (t scaled to the repeats along
// the band, shifted by the scroll phase) when the band's length, width or ratio changed or it scrolls.
// Main thread only.
class QxLinkUpdater : public QxSpatialCallback
{
public:
    // Neither is owned; the link forgets this updater before it goes.
    QxLinkUpdater(Qx3DModule::QxLinkPrivate* link, QxEngine::QxSceneHost* viewer);
    ~QxLinkUpdater() override;

    // Recomputes the band; true when something changed. Does nothing once the link is forgotten or without
    // camera.
    bool rebuild();
    // The link is going: later calls do nothing.
    void forget() { mLink = nullptr; }

    // Rebuilds the band.
    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    // Rebuilds the band, and tells the pass when that changed it, so that the frame is drawn again.
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

private:
    void writeTextureMatrix(float phase, float repeats);

    Qx3DModule::QxLinkPrivate* mLink;
    QxEngine::QxSceneHost* mViewer;
    bool mHasCache = false;
    QxVec3f mCachedRight;
    QxEngine::QxPosition mCachedStart;
    QxEngine::QxPosition mCachedEnd;
    float mCachedWidth = 0.0f;
    float mCachedRatio = 0.0f;
    bool mTextureMatrixDirty = true;
};
