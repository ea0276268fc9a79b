/*
 * Creates the request that loads one child of a paged level of detail and puts it in the archive
 * manager's load queue. The caller shares that request through `out`, which stays untouched when
 * there is no manager or the node is not paged.
 */
#include "scene/QxLayerRequestFactory.h"

#include "archive/QxArchiveManager.h"
#include "scene/QxPagedChildRequest.h"
#include "scene/QxPagedLOD.h"
#include "scene/QxSpatialTagMap.h"

QxLayerRequestFactory::QxLayerRequestFactory(QxArchiveManager* archiveManager,
                                             QxPagedRequestFactory* tileSourceFactory,
                                             QxUnloadHandler* unloadHandler)
    : mArchiveManager(archiveManager), mTileSourceFactory(tileSourceFactory), mUnloadHandler(unloadHandler)
{}

void QxLayerRequestFactory::createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out)
{
    // Only paged levels of detail have slots to fill; they cancel their requests before they go.
    QxPagedLOD* paged = node ? node->asPagedLOD() : nullptr;
    if (!mArchiveManager || !paged)
        return;
    QxSpatialTagMap* tagMap = mArchiveManager->getOwner();
    // Without a tag map the request carries a default-constructed tag.
    const QxSpatialTag layerTag = tagMap ? tagMap->getOrCreateTag("layer") : QxSpatialTag();
    out = new QxPagedChildRequest(mArchiveManager, paged, childIndex, layerTag, mTileSourceFactory.get(), this,
                                  mUnloadHandler.get());
    mArchiveManager->addToLoadQueue(out);
}
