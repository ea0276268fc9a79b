#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxReferenced.h"
#include "foundation/QxVector.h"
#include "hosts/QxIViewerListener.h"
#include "scene/QxSpatialTag.h"

class QxLinkUpdater;
class QxRenderBatch;
class QxVisual;

namespace QxEngine {
class QxHandleHost;
class QxPosition;
class QxPositionToolbox;
class QxSceneHost;
} // namespace QxEngine

namespace Qx3DModule {

class QxLinkDescriptor;

// The band of a link (QxLink): a visual of four vertices drawn as a triangle strip, hung directly under the
// viewer's scene root and drawn lit and blended from the "transparent" bin, both faces. Its width lies
// along the camera's right vector, so the band always turns its face to the viewer:
//
//     vertex 0: start - h, start colour, texture (0, 0)     vertex 1: start + h, start colour, texture (1, 0)
//     vertex 2: end - h,   end colour,   texture (0, 1)     vertex 3: end + h,   end colour,   texture (1, 1)
//
// with h = the camera's right x width / 2. A textured band repeats its texture length / width x ratio times
// along its length (t) and may scroll it. A QxLinkUpdater, the visual's update and update-bound callback,
// keeps the band current as the camera turns and the descriptor's ends move.
//
// The descriptor is referenced, not copied: see QxLinkDescriptor for what is read again and what only once.
// Without a viewer or a technique to draw with there is no band, and every operation does nothing.
//
// The band is drawn with the viewer's techniques and realised by its renderer, which go when the viewer
// unloads its configuration (and so when it is destroyed). The link listens for that and lets go of its
// band then, taking it out of the scene at once: a link the application holds longer keeps nothing that
// reaches the dead renderer, and has no band from then on. Main thread only.
class QxLinkPrivate : public QxEngine::QxIViewerListener
{
public:
    // Builds the band from the descriptor (not null) and hangs it under the scene root of the engine's
    // viewer; `engine` may be null (no band).
    QxLinkPrivate(const QxEngine::QxConstRefPtr<QxLinkDescriptor>& descriptor, QxEngine::QxHandleHost* engine);
    QxLinkPrivate(const QxLinkPrivate&) = delete;
    QxLinkPrivate& operator=(const QxLinkPrivate&) = delete;
    // The band leaves the scene at the viewer's next pending-task run (at once without a viewer), so that
    // no traversal under way loses it.
    ~QxLinkPrivate() override;

    // Hidden through a "cull" context of value 0 on the visual: neither drawn nor rebuilt until shown
    // again. Asks for a redraw in every case.
    void setVisible(bool visible);
    bool isVisible() const;

    const QxLinkDescriptor& getDescriptor() const { return *mDescriptor; }
    bool isTextured() const { return mTextured; }
    // Null when there is no band.
    QxVisual* getVisual() const { return mVisual.get(); }
    QxRenderBatch* getBatch() const { return mBatch.get(); }
    QxLinkUpdater* getUpdater() const { return mUpdater.get(); }
    // The ends in the scene system, as the band was last built.
    const QxVec3f& getStart() const { return mStart; }
    const QxVec3f& getEnd() const { return mEnd; }
    void setEnds(const QxVec3f& start, const QxVec3f& end);

    // The descriptor's ends in the scene system; as given when the engine has no toolbox.
    void convertEnds(QxEngine::QxPosition& start, QxEngine::QxPosition& end) const;

    // The configuration is unloading: the band goes.
    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override;

private:
    void build(QxEngine::QxSceneHost& viewer);
    // Takes the band out of the scene, at the viewer's next task run or (with `now`) at once, and forgets
    // the viewer.
    void releaseBand(bool now);

    ::QxRefPtr<QxVisual> mVisual;
    ::QxRefPtr<QxRenderBatch> mBatch;
    ::QxRefPtr<QxLinkUpdater> mUpdater;
    QxEngine::QxConstRefPtr<QxLinkDescriptor> mDescriptor;
    QxVec3f mStart;
    QxVec3f mEnd;
    QxEngine::QxHandleHost* mEngine;
    // The viewer the band hangs in, listened to while there is a band; null without one.
    QxEngine::QxSceneHost* mViewer = nullptr;
    QxSpatialTag mCullTag;
    bool mTextured;
};

} // namespace Qx3DModule
