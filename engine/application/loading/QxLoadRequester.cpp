/*
 * Wraps a path and its callback in a request shared by the queue and the caller, and can later
 * find it in the queue by pointer identity. Cancelling here touches only the queue; it does not
 * mark the request cancelled.
 */
#include "application/loading/QxLoadRequester.h"

#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxResourceLoadRequest.h"
#include "threads/QxScopedLock.h"

QxLoadRequester::QxLoadRequester(QxLoadQueue* queue) : mQueue(queue) {}

QxLoadRequester::~QxLoadRequester() = default;

QxRefPtr<QxResourceLoadRequest> QxLoadRequester::post(QxResourceCallback* callback, const std::string& path,
                                                      QxResourceAccessHolder* context)
{
    if (!callback || path.empty() || !mQueue)
        return nullptr;
    QxRefPtr<QxResourceLoadRequest> request = new QxResourceLoadRequest(this, callback, path, context);
    mQueue->add(request);
    return request;
}

bool QxLoadRequester::cancel(QxResourceLoadRequest* request, bool remove)
{
    if (!mQueue || !request)
        return false;
    // The queue's reference is released after the lock: releasing it may destroy the request.
    QxRefPtr<QxLoadRequest> removed;
    {
        // Held across search and erase, so no worker can take the request in between.
        QxScopedLock lock(mQueue->getMutex());
        QxLoadQueue::RequestList& list = mQueue->getList();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() != request)
                continue;
            if (remove) {
                removed = std::move(*it);
                // Erasing invalidates the iterator; the return below ends the loop before it is
                // used again.
                list.erase(it);
            }
            return true;
        }
    }
    return false;
}
