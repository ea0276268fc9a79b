#pragma once

#include "foundation/QxRefCounted.h"

#include <atomic>

class QxCamera2;

// Work handed to the load threads through the load queue. Requests are built thread-safe: the producer, the
// queue, a load thread and the archive manager's loaded queue reference one request at once.
//
// Life of a request: queued, taken by one load worker, run on that worker's thread (or on the main thread
// when there are no load threads), then, for the kinds that need the main thread, completed on the main
// thread after the archive manager hands it back. A request cancelled while queued never runs.
class QxLoadRequest : public QxRefCounted
{
public:
    // The kinds the load workers filter on; the last load thread is reserved for eResource.
    enum Kind
    {
        ePagedChild = 1,
        eSpatialChild = 2,
        eResource = 3,
        eTextureArchive = 5,
        eTerrainTexture = 9,
        eUriTexture = 10,
        eText = 11
    };

    QxLoadRequest();

    // Load-thread part; called with no lock held. It must touch nothing that the main thread uses: results
    // wait in the request until complete().
    virtual void run() = 0;
    // Main-thread part, run when the archive manager hands the request back.
    virtual void complete() {}
    virtual int getKind() const = 0;
    // Larger runs first, and completes first among finished requests.
    virtual float getPriority() const { return 0.0f; }
    // Main thread, while the camera moves; the camera may be null.
    virtual void updatePriority(QxCamera2* camera);
    // `remove` tells requests that keep listeners whether they leave their queue; the base ignores it.
    // Callable from any thread.
    virtual void cancel(bool remove);
    virtual bool isCancelled() const;
    virtual const char* getTypeName() const { return "request"; }

private:
    std::atomic<bool> mCancelled{false};
};
