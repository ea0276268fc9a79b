/*
 * Passes through the load queue without loading anything: run() forwards the request to the loaded
 * queue, and complete() takes the slot and fills it with a newly built quadrant group.
 */
#include "tiles/QxPagedChildRequest.h"

#include "archivemanager/QxArchiveManager.h"
#include "tiles/QxPagedLOD.h"

QxPagedChildRequest::QxPagedChildRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex,
                                         const QxSpatialTag& layerTag, QxPagedRequestFactory* tileSourceFactory,
                                         QxPagedRequestFactory* layerFactory, QxUnloadHandler* unloadHandler)
    : QxPagedSlotRequest(archiveManager, node, childIndex), mLayerTag(layerTag),
      mTileSourceFactory(tileSourceFactory), mLayerFactory(layerFactory), mUnloadHandler(unloadHandler)
{}

QxPagedChildRequest::~QxPagedChildRequest() = default;

void QxPagedChildRequest::run()
{
    if (holdsSlot() && getArchiveManager())
        getArchiveManager()->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxPagedChildRequest::complete()
{
    // Taking the slot clears its pending request and this request's node. If no group comes back,
    // the slot is simply empty again and paging can ask anew.
    QxPagedLOD* paged = takeSlot();
    if (!paged || !getArchiveManager())
        return;
    QxRefPtr<QxNode> group =
        QxPagedLOD::buildTileGroup(paged, *getArchiveManager(), mLayerTag, mTileSourceFactory.get(),
                                   mLayerFactory.get(), mUnloadHandler.get());
    if (group)
        paged->replaceChildAt(getChildIndex(), group.get());
}
