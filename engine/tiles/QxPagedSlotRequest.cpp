#include "tiles/QxPagedSlotRequest.h"

#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

QxPagedSlotRequest::QxPagedSlotRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex)
    : mArchiveManager(archiveManager), mChildIndex(childIndex)
{
    if (!asPagedTile(node) || childIndex < 0 || static_cast<unsigned>(childIndex) >= node->getNumEntries())
        return;
    QxPagedLOD::ChildEntry& entry = node->getChildEntry(static_cast<unsigned>(childIndex));
    if (QxRefPtr<QxLoadRequest> previous = entry.mRequest)
        previous->cancel(false);
    // The entry takes the first reference; the caller's follows once construction is done.
    entry.mRequest = this;
    mNode = node;
    mHoldsSlot = true;
}

QxPagedSlotRequest::~QxPagedSlotRequest() = default;

QxPagedLOD* QxPagedSlotRequest::asPagedTile(QxSpatial* node)
{
    QxPagedLOD* paged = node ? node->asPagedLOD() : nullptr;
    const QxTileContext* tile = paged ? paged->getTileContext() : nullptr;
    return tile && tile->getLayout() ? paged : nullptr;
}

void QxPagedSlotRequest::cancel(bool remove)
{
    // The slot may hold the last reference: keep the request alive until its cancellation is done.
    QxRefPtr<QxLoadRequest> self(this);
    QxLoadRequest::cancel(remove);
    cancelWork();
    releaseSlot();
}

QxPagedLOD* QxPagedSlotRequest::takeSlot()
{
    if (isCancelled() || !mNode)
        return nullptr;
    QxPagedLOD* node = mNode;
    QxPagedLOD::ChildEntry& entry = node->getChildEntry(static_cast<unsigned>(mChildIndex));
    const bool pending = entry.mRequest.get() == this;
    releaseSlot();
    return pending ? node : nullptr;
}

void QxPagedSlotRequest::releaseSlot()
{
    QxPagedLOD* node = mNode;
    if (!node)
        return;
    mNode = nullptr;
    // The node's slots may have been inserted or removed since; those changes cancel the requests of the
    // slots they move, so a request still holding its node holds a slot that is still there.
    QxPagedLOD::ChildEntry& entry = node->getChildEntry(static_cast<unsigned>(mChildIndex));
    if (entry.mRequest.get() == this)
        entry.mRequest = nullptr;
}
