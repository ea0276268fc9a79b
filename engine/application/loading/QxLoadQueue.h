#pragma once

#include "foundation/QxRefPtr.h"
#include "threads/QxMutex.h"
#include "threads/QxSyncEvent.h"

#include <vector>

class QxCamera2;
class QxLoadRequest;

// The viewer's queue of load requests, filled on the main thread and emptied by the load workers.
// Lock order: a load worker's mutex, then this queue's mutex.
class QxLoadQueue
{
public:
    using RequestList = std::vector<QxRefPtr<QxLoadRequest>>;

    QxLoadQueue();
    // Cancels what is still queued.
    ~QxLoadQueue();
    QxLoadQueue(const QxLoadQueue&) = delete;
    QxLoadQueue& operator=(const QxLoadQueue&) = delete;

    // A null request is ignored.
    void add(const QxRefPtr<QxLoadRequest>& request);
    // Removes and returns the most urgent request that the filter accepts, or null (the queue is then
    // unchanged). A request is accepted when its kind is in `include`; otherwise refused when it is in
    // `exclude`; otherwise accepted only when `include` is empty.
    QxRefPtr<QxLoadRequest> takeNext(const std::vector<int>& include, const std::vector<int>& exclude);
    // Orders the list by priority, larger first, when something was added since the last sort. The caller
    // holds getMutex().
    void sort();
    // When the camera moved or requests were added since the last ordering: every queued request
    // recomputes its priority from the camera (under the mutex), and the next take orders the list again.
    void updatePriorities(QxCamera2* camera, bool cameraChanged);
    // Cancels (with false) and drops every queued request. Requests already taken by a worker are not
    // cancelled.
    void clear();
    unsigned size();

    // For callers that walk the requests themselves; they hold the mutex while they use the list.
    QxMutex* getMutex() { return &mMutex; }
    RequestList& getList() { return mList; }

    // Blocks until the queue is not empty or wake() was called; the event stays set while requests are
    // queued, so a worker whose filter refuses them all does not block here.
    void wait();
    // Releases every waiting thread; used when the load threads stop.
    void wake();
    // While held (holds nest), load threads take nothing: what is queued waits until the last release. The
    // main thread's own worker still takes requests. Lets a frame run with no load finishing beside it.
    void hold();
    void release();

private:
    QxMutex mMutex;
    QxSyncEvent mNotEmpty;
    RequestList mList;
    bool mNeedsSort = false;
    int mHolds = 0;
};

// Holds a queue's load threads for a frame when loading runs in lockstep with a virtual clock's frames, where the
// frame must not depend on how far the threads got while it ran: requests the frame queues start after it, and a
// load never finishes while the frame picks what to integrate. Otherwise it does nothing: loading beside the frame
// is the point.
class QxFrameLoadHold
{
public:
    explicit QxFrameLoadHold(QxLoadQueue* queue);
    ~QxFrameLoadHold();
    QxFrameLoadHold(const QxFrameLoadHold&) = delete;
    QxFrameLoadHold& operator=(const QxFrameLoadHold&) = delete;

private:
    QxLoadQueue* mQueue = nullptr;
};
