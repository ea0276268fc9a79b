#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialTag.h"

class QxArchiveManager;
class QxPagedLOD;
class QxPagedRequestFactory;
class QxUnloadHandler;

// Turns an empty tile slot of a paged level of detail into the group of the tile's four quadrants
// (QxPagedLOD::buildTileGroup). Nothing is loaded: the load thread only hands the request to the archive
// manager's loaded queue, and the group is built and attached on the main thread in complete(), which
// does nothing once the request is cancelled or its slot has moved on to another request.
//
// The node is not counted: the node holds its pending request, and a counted pointer back would keep both
// alive forever once the node leaves the scene. A node cancels its pending requests before it goes, and a
// cancelled request never touches its node again.
class QxPagedChildRequest : public QxLoadRequest
{
public:
    // The manager must outlive the request. `layerTag` is the tag "layer" of the manager's tag map; the
    // factories and the handler go to the quadrants' slots.
    QxPagedChildRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex,
                        const QxSpatialTag& layerTag, QxPagedRequestFactory* tileSourceFactory,
                        QxPagedRequestFactory* layerFactory, QxUnloadHandler* unloadHandler);
    ~QxPagedChildRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return ePagedChild; }
    float getPriority() const override { return 1.0f; }

    int getChildIndex() const { return mChildIndex; }

private:
    QxArchiveManager* mArchiveManager;
    // Main thread only, and only while the request is not cancelled.
    QxPagedLOD* mNode;
    int mChildIndex;
    QxSpatialTag mLayerTag;
    QxRefPtr<QxPagedRequestFactory> mTileSourceFactory;
    QxRefPtr<QxPagedRequestFactory> mLayerFactory;
    QxRefPtr<QxUnloadHandler> mUnloadHandler;
};
