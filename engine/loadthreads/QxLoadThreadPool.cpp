#include "loadthreads/QxLoadThreadPool.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxLoadQueue.h"

#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "archivemanager/QxArchiveManager.h"
#include "foundation/QxStringToolbox.h"
#include "threads/QxThreadRole.h"
#include "xml/QxXmlNode.h"
#include <mutex>
#include <set>

namespace QxEngine {

namespace {

// The pools with load threads, for the process-wide question; a pool leaves before its threads are joined.
std::mutex gPoolsMutex;
std::set<const QxEngine::QxLoadThreadPool*> gPools;

} // namespace

QxLoadThreadPool::QxLoadThreadPool(QxLoadQueue& queue, QxArchiveManager& archiveManager)
    : mQueue(queue), mArchiveManager(archiveManager)
{}

QxLoadThreadPool::~QxLoadThreadPool()
{
    if (!mThreads.empty() || mMainThreadWorker)
        stop();
}

void QxLoadThreadPool::start(const QxConfig* config)
{
    QX_ASSERT_MAIN_THREAD();
    stop();
    mArchiveManager.createResourceAccessRegistry();
    int count = 1;
    if (const QxXmlNode* root = config ? config->getRootNode() : nullptr)
        root->getInt("./flags/flag[@name='loadThreads']/@value", count, 1);
    if (count == 0) {
        mMainThreadWorker = std::make_unique<QxLoadWorker>(&mQueue, std::vector<int>{}, std::vector<int>{});
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::vector<int> include;
        std::vector<int> exclude;
        // The last of several threads is kept for resource requests, so that file and HTTP reads never
        // wait behind scene work, nor scene work behind them.
        if (count >= 2)
            (i == count - 1 ? include : exclude).push_back(QxLoadRequest::eResource);
        auto worker = std::make_unique<QxLoadWorker>(&mQueue, include, exclude);
        auto thread = std::make_unique<QxLoadThread>(&mQueue, std::move(worker));
        mArchiveManager.prepareThreadResources(thread.get());
        if (thread->start() != 0)
            break;
        mThreads.push_back(std::move(thread));
    }
    if (!mThreads.empty()) {
        std::lock_guard<std::mutex> lock(gPoolsMutex);
        gPools.insert(this);
    }
}

void QxLoadThreadPool::stop()
{
    QX_ASSERT_MAIN_THREAD();
    {
        std::lock_guard<std::mutex> lock(gPoolsMutex);
        gPools.erase(this);
    }
    for (const std::unique_ptr<QxLoadThread>& thread : mThreads)
        thread->setStopRequested(true);
    // The queue is cleared before the wake: clearing resets the queue's event, and a reset after the wake
    // would leave a thread that had not reached its wait yet waiting for good.
    mQueue.clear();
    mQueue.wake();
    for (const std::unique_ptr<QxLoadThread>& thread : mThreads)
        thread->join();
    mThreads.clear();
    // Threads started later must find the event reset again.
    mQueue.clear();
    mArchiveManager.releaseResourceAccessRegistry();
    mMainThreadWorker.reset();
}

QxLoadThread* QxLoadThreadPool::getThread(int index) const
{
    return index >= 0 && index < int(mThreads.size()) ? mThreads[size_t(index)].get() : nullptr;
}

void QxLoadThreadPool::runOnMainThread()
{
    QX_ASSERT_MAIN_THREAD();
    if (mThreads.empty() && mMainThreadWorker)
        mMainThreadWorker->runOne();
}

int QxLoadThreadPool::getBusyCount() const
{
    int busy = 0;
    for (const std::unique_ptr<QxLoadThread>& thread : mThreads)
        if (thread->getWorker() && thread->getWorker()->isBusy())
            ++busy;
    return busy;
}

bool QxLoadThreadPool::isAnyLoadingInBackground()
{
    std::lock_guard<std::mutex> lock(gPoolsMutex);
    for (const QxLoadThreadPool* pool : gPools)
        if (pool->mQueue.size() > 0 || pool->getBusyCount() > 0)
            return true;
    return false;
}

std::string QxLoadThreadPool::describeThreads() const
{
    std::string text;
    for (size_t i = 0; i < mThreads.size(); ++i) {
        text += QxStringToolbox::format("LoadThread %d", int(i));
        QxLoadWorker* worker = mThreads[i]->getWorker();
        const ::QxRefPtr<QxLoadRequest> job = worker ? worker->getCurrentJob() : nullptr;
        text += job ? QxStringToolbox::format(" %s", job->getTypeName()) : std::string(" empty");
        text += "\n";
    }
    return text;
}

} // namespace QxEngine
