#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialTag.h"
#include "tiles/QxPagedSlotRequest.h"

class QxPagedRequestFactory;
class QxUnloadHandler;

// Turns an empty slot of a paged tile into the group of the tile's four quadrants
// (QxPagedLOD::buildTileGroup). Nothing is loaded: the load thread only hands the request to the archive
// manager's loaded queue, and the group is built and attached on the main thread in complete(), which
// does nothing once the request is cancelled or its slot has moved on to another request (the slot's
// life cycle is QxPagedSlotRequest's).
class QxPagedChildRequest : public QxPagedSlotRequest
{
public:
    // Main thread. The manager must outlive the request. `layerTag` is the tag "layer" of the manager's tag
    // map; the factories and the handler go to the quadrants' slots.
    QxPagedChildRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex,
                        const QxSpatialTag& layerTag, QxPagedRequestFactory* tileSourceFactory,
                        QxPagedRequestFactory* layerFactory, QxUnloadHandler* unloadHandler);
    ~QxPagedChildRequest() override;

    void run() override;
    void complete() override;
    int getKind() const override { return ePagedChild; }
    float getPriority() const override { return 1.0f; }

private:
    QxSpatialTag mLayerTag;
    QxRefPtr<QxPagedRequestFactory> mTileSourceFactory;
    QxRefPtr<QxPagedRequestFactory> mLayerFactory;
    QxRefPtr<QxUnloadHandler> mUnloadHandler;
};
