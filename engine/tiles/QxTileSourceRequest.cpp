/*
 * Fills a slot in three stages: the constructor captures contexts from the live tile, run() builds
 * a group from those captures, and complete() swaps the group in and announces it. The list of
 * parts is shared with cancelling and is therefore used under the request's mutex.
 */
#include "tiles/QxTileSourceRequest.h"

#include "archivemanager/QxArchiveManager.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "threads/QxScopedLock.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxTileContext.h"

QxTileSourceRequest::QxTileSourceRequest(QxArchiveManager* archiveManager, QxPagedLOD* node, int childIndex)
    : QxPagedSlotRequest(archiveManager, node, childIndex)
{
    QxPagedLOD* paged = getNode();
    // Leaves mLayoutContext null, which makes run() return at once.
    if (!paged)
        return;
    mLayoutTag = paged->getPagingTag();
    mLayoutContext = paged->getTileContext();
    QxLayerRegistry* registry = archiveManager ? archiveManager->getLayerRegistry() : nullptr;
    if (!registry)
        return;
    for (const QxRefPtr<QxLayer>& layer : registry->getLayers()) {
        if (!layer->isTileSourceEnabled())
            continue;
        const QxSpatialTag& tag = layer->getLayerNameTag();
        if (QxSpatialContext* context = paged->getContext(tag))
            mCaptures.push_back({layer, tag, context});
    }
}

QxTileSourceRequest::~QxTileSourceRequest() = default;

void QxTileSourceRequest::run()
{
    // Without a tile there is nothing to load and no slot to fill.
    if (!mLayoutContext)
        return;
    QxRefPtr<QxNode> result(new QxNode());
    // Without captures the group stays bare but still goes to the loaded queue, so the slot
    // receives an empty group.
    if (!mCaptures.empty())
        result->setContext(mLayoutTag, mLayoutContext.get());
    for (const Capture& capture : mCaptures) {
        if (isCancelled())
            break;
        // Set before the layer makes its part, which is given this group.
        result->setContext(capture.mTag, capture.mContext.get());
        QxRefPtr<QxLoadRequest> part = capture.mLayer->createLoadRequest(result.get(), mLayoutContext->getIndex());
        if (!part)
            continue;
        {
            QxScopedLock lock(getMutex());
            // Checked again under the lock: a cancel that emptied the list since the check above
            // would miss a part added now, so that part is cancelled here.
            if (isCancelled()) {
                part->cancel(false);
                break;
            }
            mSubJobs.push_back(part);
        }
        part->run();
    }
    mResult = result;
    if (QxArchiveManager* manager = getArchiveManager())
        manager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxTileSourceRequest::complete()
{
    QxPagedLOD* paged = takeSlot();
    if (!paged || !mResult)
        return;
    // Comes before the notifications, so that listeners find the group already in the tile.
    paged->replaceChildAt(getChildIndex(), mResult.get());

    for (const Capture& capture : mCaptures) {
        if (isCancelled())
            break;
        // The captures may be out of date by now, so the layer's flag and the live tile's context
        // are checked again.
        if (!capture.mLayer->isTileSourceEnabled() || !paged->hasContext(capture.mTag))
            continue;
        if (QxArchiveManager* manager = capture.mLayer->getArchiveManager())
            manager->notifyListeners(QxArchiveManager::eLoadedSpatialListeners, mResult.get(), capture.mTag,
                                     static_cast<unsigned>(mLayoutContext->getIndex()));
    }
}

float QxTileSourceRequest::getPriority() const
{
    QxRefPtr<QxLoadRequest> last;
    {
        QxScopedLock lock(getMutex());
        if (mSubJobs.empty())
            return 1.0f;
        // The counted reference keeps the part alive once the lock is released, even if
        // cancelWork() empties the list meanwhile. A part at 0.5 gives 0.45.
        last = mSubJobs.back();
    }
    return 0.9f * last->getPriority();
}

void QxTileSourceRequest::cancelWork()
{
    std::list<QxRefPtr<QxLoadRequest>> subJobs;
    {
        QxScopedLock lock(getMutex());
        // Swapped out so that the parts are cancelled without holding the mutex.
        subJobs.swap(mSubJobs);
    }
    for (const QxRefPtr<QxLoadRequest>& subJob : subJobs)
        subJob->cancel(false);
}

unsigned QxTileSourceRequest::getSubJobCount() const
{
    QxScopedLock lock(getMutex());
    return static_cast<unsigned>(mSubJobs.size());
}
