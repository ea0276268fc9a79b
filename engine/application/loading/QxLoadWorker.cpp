#include "application/loading/QxLoadWorker.h"

#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "threads/QxScopedLock.h"

#include <utility>

QxLoadWorker::QxLoadWorker(QxLoadQueue* queue, std::vector<int> includeKinds, std::vector<int> excludeKinds)
    : mQueue(queue), mIncludeKinds(std::move(includeKinds)), mExcludeKinds(std::move(excludeKinds))
{}

QxLoadWorker::~QxLoadWorker() = default;

bool QxLoadWorker::runOne()
{
    QxRefPtr<QxLoadRequest> request;
    {
        // Taken while the worker's mutex is held, so that isBusy() never misses a request between the queue
        // and this worker (the loading check counts both).
        QxScopedLock lock(&mMutex);
        request = mQueue->takeNext(mIncludeKinds, mExcludeKinds);
        if (!request)
            return false;
        mCurrent = request;
    }
    // Clears the current request also when a cancellation of the load thread unwinds run().
    struct ClearCurrent
    {
        QxLoadWorker* mWorker;
        ~ClearCurrent()
        {
            QxRefPtr<QxLoadRequest> finished;
            QxScopedLock lock(&mWorker->mMutex);
            finished = std::move(mWorker->mCurrent);
        }
    } clearCurrent{this};
    request->run();
    return true;
}

QxRefPtr<QxLoadRequest> QxLoadWorker::getCurrentJob()
{
    QxScopedLock lock(&mMutex);
    return mCurrent;
}

bool QxLoadWorker::isBusy()
{
    QxScopedLock lock(&mMutex);
    return mCurrent.valid();
}
