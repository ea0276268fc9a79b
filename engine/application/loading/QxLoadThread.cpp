#include "application/loading/QxLoadThread.h"

#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadWorker.h"
#include "threads/QxScopedLock.h"
#include "threads/QxThreadRole.h"

QxLoadThread::QxLoadThread(QxLoadQueue* queue, std::unique_ptr<QxLoadWorker> worker)
    : mQueue(queue), mWorker(std::move(worker))
{
    setName("Tolvane: LoadThread");
}

QxLoadThread::~QxLoadThread()
{
    // join() answers at once for a thread already joined or never started.
    setStopRequested(true);
    mQueue->wake();
    join();
}

void QxLoadThread::setStopRequested(bool stop)
{
    QxScopedLock lock(&mMutex);
    mStopRequested = stop;
}

bool QxLoadThread::isStopRequested()
{
    QxScopedLock lock(&mMutex);
    return mStopRequested;
}

void QxLoadThread::run()
{
    QxThreadRole::markLoadThread();
    // testCancel() ends the thread where a cancellation is pending; it returns false otherwise.
    while (!testCancel() && !isStopRequested()) {
        mQueue->wait();
        if (testCancel() || isStopRequested())
            return;
        // The queue stays signalled while it holds requests this worker refuses; yield rather than spin.
        if (!mWorker->runOne())
            QxThread::yield();
    }
}
