/*
 * Turns paging's demand for a tile's empty slot into a queued QxPagedChildRequest. The request
 * carries this factory as its layer factory, so the quadrants it builds come back here for their
 * own fine slots and the tree deepens level by level.
 */
#include "tiles/QxLayerRequestFactory.h"

#include "archivemanager/QxArchiveManager.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxPagedChildRequest.h"

QxLayerRequestFactory::QxLayerRequestFactory(QxArchiveManager* archiveManager,
                                             QxPagedRequestFactory* tileSourceFactory,
                                             QxUnloadHandler* unloadHandler)
    : mArchiveManager(archiveManager), mTileSourceFactory(tileSourceFactory), mUnloadHandler(unloadHandler)
{}

void QxLayerRequestFactory::createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out)
{
    // Only a paged tile can be divided into quadrants: its layout places them.
    QxPagedLOD* paged = QxPagedSlotRequest::asPagedTile(node);
    if (!mArchiveManager || !paged)
        return;
    QxSpatialTagMap* tagMap = mArchiveManager->getOwner();
    const QxSpatialTag layerTag = tagMap ? tagMap->getOrCreateTag("layer") : QxSpatialTag();
    out = new QxPagedChildRequest(mArchiveManager, paged, childIndex, layerTag, mTileSourceFactory.get(), this,
                                  mUnloadHandler.get());
    // The request's constructor has already entered it in the slot, so it is registered before it
    // is queued.
    mArchiveManager->addToLoadQueue(out);
}
