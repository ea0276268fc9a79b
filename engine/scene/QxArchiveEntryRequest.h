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

    // The entry as an image: a byte array holding an encoded PNG or JPEG file, decoded into a new texture
    // that nobody else sees. Null, with `failure` set, for any other entry; null and no failure for an empty
    // byte array.
    static QxRefPtr<QxGraphicsTexture> decodeImage(const QxObject& entry, std::string& failure);

private:
    // Released by cancel(), under the request's mutex.
    QxRefPtr<QxRealArchive> mArchive;
    const uint32_t mEntry;
};
