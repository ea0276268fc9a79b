#pragma once

#include "foundation/QxRefPtr.h"

class QxSpatial;

namespace QxEngine {
class QxSceneHost;
}

// Owns a marker's node on behalf of the marker's handle (the base of the icon and text marker visuals), and
// takes the node out of the scene when the marker goes: not at once, since the marker may go during a
// traversal of the scene, but at the viewer's next pending-task run (QxDetachTask). Main thread only.
class QxNodeOwner
{
public:
    // `viewer` (not owned) receives the detach task; without one the node is detached at once.
    explicit QxNodeOwner(QxEngine::QxSceneHost* viewer);
    QxNodeOwner(const QxNodeOwner&) = delete;
    QxNodeOwner& operator=(const QxNodeOwner&) = delete;
    virtual ~QxNodeOwner();

    // The marker's node, set once the marker is attached to its point.
    void setNode(QxSpatial* node);
    QxSpatial* getNode() const { return mNode.get(); }
    QxEngine::QxSceneHost* getViewer() const { return mViewer; }

protected:
    // Asks the viewer for a frame, with notification; nothing without a viewer.
    void requestRedraw() const;

private:
    QxRefPtr<QxSpatial> mNode;
    QxEngine::QxSceneHost* mViewer;
};
