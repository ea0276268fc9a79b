#pragma once

#include "threads/QxMutex.h"
#include "threads/QxThread.h"

#include <memory>

class QxLoadQueue;
class QxLoadWorker;

// A thread that runs its worker on the load queue until it is stopped. To stop it: setStopRequested(true),
// wake() the queue, join(); a request being run finishes first. Requests left queued are the queue's to
// cancel (QxLoadQueue::clear).
class QxLoadThread : public QxThread
{
public:
    // The queue is not owned and must outlive the thread object; the worker is owned.
    QxLoadThread(QxLoadQueue* queue, std::unique_ptr<QxLoadWorker> worker);
    // Stops and joins the thread when its owner has not.
    ~QxLoadThread() override;

    void setStopRequested(bool stop);
    bool isStopRequested();
    QxLoadWorker* getWorker() const { return mWorker.get(); }

protected:
    void run() override;

private:
    QxLoadQueue* mQueue;
    std::unique_ptr<QxLoadWorker> mWorker;
    QxMutex mMutex;
    bool mStopRequested = false;
};
