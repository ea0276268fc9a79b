#pragma once

#include "application/loading/QxLoadRequest.h"
#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <string>

class QxArchiveManager;
class QxGraphicsTexture;
class QxObject;
class QxRealArchive;

// Reads one entry of a layer's archive on a load thread and hands it to the concrete request, which keeps
// what its main-thread complete() publishes. The cancelled flag is checked before the read and again after
// it: a request cancelled meanwhile delivers nothing, even when the entry was read. Whatever happened, the
// request is then handed back to its archive manager, which completes it on the main thread.
//
// Threads: run() on a load thread; cancel() from any thread.
class QxArchiveEntryRequest : public QxLoadRequest
{
public:
    ~QxArchiveEntryRequest() override;

    void run() override;
    // Abandons the request: the archive is released at once. Requests that hold more (their layer, their
    // texture) release it too and detach their texture.
    void cancel(bool remove) override;

    uint32_t getEntry() const { return mEntry; }

protected:
    // No archive (null) reads nothing; the request is still handed back.
    QxArchiveEntryRequest(QxRealArchive* archive, uint32_t entry);

    // Load thread, with the entry read while the request was not cancelled. Why the entry is of no use
    // ("" when it is fine): reported against the archive unless the request was cancelled meanwhile.
    virtual std::string deliver(const QxObject& entry) = 0;
    // Load thread: the archive manager that completes the request, or null (detached, or none).
    virtual QxArchiveManager* getArchiveManager() const = 0;

    // For entries that are images: a byte array holding an encoded PNG or JPEG file, decoded into a new
    // texture that nobody else sees and kept in `image` (under the request's mutex) unless the request was
    // cancelled meanwhile. Why the entry is no image, for deliver() to return ("" for a decoded image and for
    // an empty byte array, which leaves `image` as it was).
    std::string keepImage(const QxObject& entry, QxRefPtr<QxGraphicsTexture>& image);

private:
    // Released by cancel(), under the request's mutex.
    QxRefPtr<QxRealArchive> mArchive;
    const uint32_t mEntry;
};
