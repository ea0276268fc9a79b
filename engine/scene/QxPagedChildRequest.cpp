/*
 * Fills a tile slot in two steps: run() queues the request with the archive manager, and
 * complete() later checks that the slot still waits for this request before it builds the group
 * and puts it in place.
 */
#include "scene/QxPagedChildRequest.h"

#include "archive/QxArchiveManager.h"
#include "scene/QxPagedLOD.h"

QxPagedChildRequest::QxPagedChildRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex,
                                         const QxSpatialTag& layerTag, QxPagedRequestFactory* tileSourceFactory,
                                         QxPagedRequestFactory* layerFactory, QxUnloadHandler* unloadHandler)
    : mArchiveManager(archiveManager), mNode(node), mChildIndex(childIndex), mLayerTag(layerTag),
      mTileSourceFactory(tileSourceFactory), mLayerFactory(layerFactory), mUnloadHandler(unloadHandler)
{}

QxPagedChildRequest::~QxPagedChildRequest() = default;

void QxPagedChildRequest::run()
{
    if (mArchiveManager)
        mArchiveManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxPagedChildRequest::complete()
{
    if (isCancelled() || !mNode)
        return;
    QxPagedLOD* paged = mNode;
    // Cleared before any further check, so a second call returns at the top.
    mNode = nullptr;
    if (mChildIndex < 0 || static_cast<unsigned>(mChildIndex) >= paged->getNumEntries())
        return;
    QxPagedLOD::ChildEntry& entry = paged->getChildEntry(static_cast<unsigned>(mChildIndex));
    if (entry.mRequest.get() != this)
        return;
    // This drops the slot's counted reference, so the caller must hold its own: members are still
    // read below.
    entry.mRequest = nullptr;
    if (!mArchiveManager)
        return;
    QxRefPtr<QxNode> group = QxPagedLOD::buildTileGroup(
        paged, *mArchiveManager, mLayerTag, mTileSourceFactory.get(), mLayerFactory.get(), mUnloadHandler.get());
    if (group)
        paged->replaceChildAt(mChildIndex, group.get());
}
