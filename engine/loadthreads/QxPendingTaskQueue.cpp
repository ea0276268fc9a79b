/*
 * Tasks pass through two lists under one mutex: post() appends to mPending, and runPass() swaps
 * that list into mRunningBatch and runs its entries one at a time with the lock released. cancel()
 * looks in both, so the batch and its index are members guarded by the same mutex. A step goes
 * beginStep, runPass, endStep.
 */
#include "loadthreads/QxPendingTaskQueue.h"

#include "application/loading/QxPendingTask.h"
#include "threads/QxScopedLock.h"
#include "threads/QxThreadRole.h"

#include <algorithm>
#include <cassert>

namespace QxEngine {

QxPendingTaskQueue::QxPendingTaskQueue() : mMainThread(std::this_thread::get_id()) {}

QxPendingTaskQueue::~QxPendingTaskQueue()
{
    clear();
}

void QxPendingTaskQueue::post(const ::QxRefPtr<QxPendingTask>& task)
{
    if (!task)
        return;
    // The thread is tested along with the step, so another thread's task is still queued while the
    // step is open. In the destroying state the task runs on whichever thread posts it.
    if (mDestroying.load() || (std::this_thread::get_id() == mMainThread && mStepOpen.load())) {
        task->run();
        return;
    }
    QxScopedLock lock(&mMutex);
    mPending.push_back(task);
}

void QxPendingTaskQueue::cancel(QxPendingTask* task)
{
    if (!task)
        return;
    QxScopedLock lock(&mMutex);
    auto holds = [task](const ::QxRefPtr<QxPendingTask>& entry) { return entry.get() == task; };
    auto found = std::find_if(mPending.begin(), mPending.end(), holds);
    if (found != mPending.end()) {
        mPending.erase(found);
        return;
    }
    // Entries before mRunningIndex have been taken already: at index 2 the search skips entries 0
    // and 1.
    auto running = std::find_if(mRunningBatch.begin() + long(mRunningIndex), mRunningBatch.end(), holds);
    // Emptied and not erased, so the indices of the running pass stay valid; runPass() steps over
    // the null.
    if (running != mRunningBatch.end())
        *running = nullptr;
}

bool QxPendingTaskQueue::beginStep()
{
    QX_ASSERT_MAIN_THREAD();
    assert(std::this_thread::get_id() == mMainThread);
    if (mStepOpen.load())
        return false;
    mStepOpen.store(true);
    return true;
}

bool QxPendingTaskQueue::runPass()
{
    QX_ASSERT_MAIN_THREAD();
    assert(mStepOpen.load() && "a pass runs inside the step");
    bool ran = false;
    {
        QxScopedLock lock(&mMutex);
        // The previous pass left mRunningBatch empty, so mPending starts empty and collects what
        // is posted meanwhile.
        mRunningBatch.swap(mPending);
        mRunningIndex = 0;
        ran = !mRunningBatch.empty();
    }
    while (true) {
        ::QxRefPtr<QxPendingTask> task;
        {
            QxScopedLock lock(&mMutex);
            if (mRunningIndex >= mRunningBatch.size())
                break;
            task = mRunningBatch[mRunningIndex++];
        }
        if (task)
            task->run();
    }
    // Released after the lock, as in clear().
    std::vector<::QxRefPtr<QxPendingTask>> done;
    {
        QxScopedLock lock(&mMutex);
        done.swap(mRunningBatch);
        mRunningIndex = 0;
    }
    return ran;
}

void QxPendingTaskQueue::endStep()
{
    assert(mStepOpen.load());
    mStepOpen.store(false);
}

unsigned QxPendingTaskQueue::getCount()
{
    QxScopedLock lock(&mMutex);
    return unsigned(mPending.size());
}

void QxPendingTaskQueue::clear()
{
    // The tasks leave the list under the lock and are released after it: a task's destructor may post or
    // cancel, which takes the lock again.
    std::vector<::QxRefPtr<QxPendingTask>> dropped;
    {
        // Only waiting tasks go; a batch being run is left to its pass.
        QxScopedLock lock(&mMutex);
        dropped.swap(mPending);
    }
}

} // namespace QxEngine
