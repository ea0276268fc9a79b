#include "scene/QxLayerRequestFactory.h"

#include "archive/QxArchiveManager.h"
#include "scene/QxPagedChildRequest.h"
#include "scene/QxSpatialTagMap.h"

QxLayerRequestFactory::QxLayerRequestFactory(QxArchiveManager* archiveManager,
                                             QxPagedRequestFactory* tileSourceFactory, QxUnloadHandler* unloadHandler)
    : mArchiveManager(archiveManager), mTileSourceFactory(tileSourceFactory), mUnloadHandler(unloadHandler)
{}

void QxLayerRequestFactory::createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out)
{
    if (!mArchiveManager)
        return;
    QxSpatialTagMap* tagMap = mArchiveManager->getOwner();
    const QxSpatialTag layerTag = tagMap ? tagMap->getOrCreateTag("layer") : QxSpatialTag();
    out = new QxPagedChildRequest(mArchiveManager, node, childIndex, layerTag, mTileSourceFactory.get(), this,
                                  mUnloadHandler.get());
    mArchiveManager->addToLoadQueue(out);
}
