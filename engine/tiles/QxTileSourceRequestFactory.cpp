/*
 * Makes and queues a load request for a slot of a paged tile, leaving `out` untouched when manager
 * or tile is missing.
 */
#include "tiles/QxTileSourceRequestFactory.h"

#include "archivemanager/QxArchiveManager.h"
#include "tiles/QxTileSourceRequest.h"

void QxTileSourceRequestFactory::createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out)
{
    QxPagedLOD* paged = QxPagedSlotRequest::asPagedTile(node);
    if (!mArchiveManager || !paged)
        return;
    out = new QxTileSourceRequest(mArchiveManager, paged, childIndex);
    mArchiveManager->addToLoadQueue(out);
}
