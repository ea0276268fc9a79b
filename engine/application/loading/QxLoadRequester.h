#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxLoadQueue;
class QxResourceAccessHolder;
class QxResourceCallback;
class QxResourceLoadRequest;

// Posts resource loads to the engine's load queue and withdraws them again. The texture loading and the
// image provider post their image loads through the viewer's requester.
class QxLoadRequester
{
public:
    // The queue is not owned; it must be cleared before the requester goes.
    explicit QxLoadRequester(QxLoadQueue* queue);
    virtual ~QxLoadRequester();
    QxLoadRequester(const QxLoadRequester&) = delete;
    QxLoadRequester& operator=(const QxLoadRequester&) = delete;

    // Queues a load of `path` reporting to `callback`, read through `context`. Null, and nothing queued,
    // without a callback or with an empty path.
    QxRefPtr<QxResourceLoadRequest> post(QxResourceCallback* callback, const std::string& path,
                                         QxResourceAccessHolder* context);
    // Whether the request was still queued; when it was and `remove` is set, it leaves the queue (the
    // order of the others kept). Any thread.
    bool cancel(QxResourceLoadRequest* request, bool remove);

    QxLoadQueue* getQueue() const { return mQueue; }

private:
    QxLoadQueue* mQueue;
};
