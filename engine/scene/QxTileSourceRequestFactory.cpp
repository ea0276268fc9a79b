/*
 * Makes a load request for a child slot of a paged node and queues it at once, leaving `out`
 * unchanged when there is no manager, paged node, tile context or layout.
 */
#include "scene/QxTileSourceRequestFactory.h"

#include "archive/QxArchiveManager.h"
#include "scene/QxPagedLOD.h"
#include "scene/QxTileContext.h"
#include "scene/QxTileSourceRequest.h"

void QxTileSourceRequestFactory::createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out)
{
    QxPagedLOD* paged = node ? node->asPagedLOD() : nullptr;
    const QxTileContext* tile = paged ? paged->getTileContext() : nullptr;
    if (!mArchiveManager || !tile || !tile->getLayout())
        return;
    out = new QxTileSourceRequest(mArchiveManager, paged, childIndex);
    mArchiveManager->addToLoadQueue(out);
}
