#pragma once

#include "foundation/QxRefPtr.h"
#include "threads/QxMutex.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class QxPendingTask;

namespace QxEngine {

// The viewer's main-thread tasks: work that any thread hands to the main thread, run in posting order at the
// pending-task step of the next frame. The viewer's step opens the queue's step (beginStep), runs one pass
// (runPass) among its own work, and closes it (endStep).
//
// Threads: the thread that creates the queue is its main thread. post, cancel, the counts and the
// destroying state may be used from any thread; the step belongs to the main thread. A pass takes the tasks
// pending when it starts and runs them without the lock, so a task may post, cancel or count tasks, and
// other threads posting meanwhile are not held up by a long task (theirs wait for the next pass). While the
// step is open, a task the main thread posts runs at once, inside post(): the work of the step that posts
// it relies on it being done when the post returns.
class QxPendingTaskQueue
{
public:
    QxPendingTaskQueue();
    QxPendingTaskQueue(const QxPendingTaskQueue&) = delete;
    QxPendingTaskQueue& operator=(const QxPendingTaskQueue&) = delete;
    // Tasks still pending are dropped unrun.
    ~QxPendingTaskQueue();

    // Any thread. Runs the task at once when the main thread posts it inside the step, or once the queue is
    // being destroyed; otherwise appends it for the next pass. Null is ignored.
    void post(const ::QxRefPtr<QxPendingTask>& task);
    // Any thread. Removes the first pending entry of the task without running it; a task of the running
    // pass that has not run yet is skipped. Null, or a task the queue does not hold, changes nothing.
    void cancel(QxPendingTask* task);

    // Main thread. Opens the step; false, opening nothing, when it is already open (the step re-entered).
    bool beginStep();
    // Main thread, inside the step: runs the tasks pending now, in order. Whether the pass had any (a task
    // cancelled during the pass still counts).
    bool runPass();
    // Main thread: closes the step that beginStep opened.
    void endStep();
    bool isStepOpen() const { return mStepOpen.load(); }

    // Any thread. The tasks waiting for the next pass; those of a running pass are not counted.
    unsigned getCount();
    bool isEmpty() { return getCount() == 0; }

    // Any thread. The owner is going away and no pass will come: from now on post() runs every task at once.
    void beginDestroying() { mDestroying.store(true); }
    bool isDestroying() const { return mDestroying.load(); }
    // Any thread. The pending tasks are dropped unrun.
    void clear();

private:
    const std::thread::id mMainThread;
    QxMutex mMutex;
    std::vector<::QxRefPtr<QxPendingTask>> mPending;
    // The tasks of the running pass, taken from mPending; entries before mRunningIndex have run.
    std::vector<::QxRefPtr<QxPendingTask>> mRunningBatch;
    size_t mRunningIndex = 0;
    // Written by the main thread only, but read by post() on every thread.
    std::atomic<bool> mStepOpen{false};
    std::atomic<bool> mDestroying{false};
};

} // namespace QxEngine
