/*
 * Fetches one archive part in the background, lets the subclass turn it into a result and queues
 * the request for completion. run() works on its own reference to the archive, so cancel() may
 * empty the member at any moment without pulling the archive from under a read. One failure string
 * serves both loadPart() and deliver(), so a part yields at most one report.
 */
#include "layerdata/QxArchiveEntryRequest.h"

#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "classes/QxClassType.h"
#include "layerdata/QxRealArchive.h"
#include "textures/QxTexture2D.h"
#include "threads/QxScopedLock.h"

QxArchiveEntryRequest::QxArchiveEntryRequest(QxRealArchive* archive, uint32_t entry)
    : mArchive(archive), mEntry(entry)
{}

QxArchiveEntryRequest::~QxArchiveEntryRequest() = default;

void QxArchiveEntryRequest::run()
{
    QxRefPtr<QxRealArchive> archive;
    {
        QxScopedLock lock(getMutex());
        // The mutex covers only this copy: holding it through the read would make cancel() wait
        // for the file.
        archive = mArchive;
    }
    if (archive && !isCancelled()) {
        std::string failure;
        QxRefPtr<QxObject> entry = archive->loadPart(mEntry, &failure);
        // Cancelled during the read: what was read is dropped, and a failure is no longer anyone's concern.
        if (!isCancelled()) {
            // A null entry with an empty failure is a part that was never written: nothing is
            // delivered and nothing reported.
            if (entry)
                failure = deliver(*entry);
            if (!failure.empty())
                archive->reportPartFailure(mEntry, failure);
        }
    }
    if (QxArchiveManager* archiveManager = getArchiveManager())
        archiveManager->addLoadedObject(QxRefPtr<QxLoadRequest>(this));
}

void QxArchiveEntryRequest::cancel(bool remove)
{
    QxLoadRequest::cancel(remove);
    QxRefPtr<QxRealArchive> archive;
    {
        QxScopedLock lock(getMutex());
        // Moved into a local declared outside the lock's scope, so that if this was the last
        // reference the archive is destroyed after the mutex is released.
        archive = std::move(mArchive);
    }
}

std::string QxArchiveEntryRequest::keepImage(const QxObject& entry, QxRefPtr<QxGraphicsTexture>& image)
{
    if (!entry.getType()->isKindOf("QxByteArray"))
        return "it holds no image";
    const auto& array = static_cast<const QxByteArray&>(entry);
    if (!array.getData() || array.getSize() <= 0)
        return "";
    QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
    bytes->copyData(array.getData(), static_cast<unsigned>(array.getSize()));
    QxRefPtr<QxGraphicsTexture> decoded(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
    if (!decoded->loadImage(bytes.get()))
        return "its image cannot be decoded";
    // Decoding is finished before the lock is taken; only the cancelled check and the store need
    // it.
    QxScopedLock lock(getMutex());
    if (!isCancelled())
        image = decoded;
    return "";
}
