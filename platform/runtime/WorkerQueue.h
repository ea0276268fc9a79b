#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class RunLoop;

// A small pool of threads for work that must not hold up the main loop (filtering, parsing). Items start in
// the order queued but run side by side, so they may end in any order; whoever needs their results in order
// numbers them. Results go back to a run loop by posting to it (the overload with a completion).
//
// Items not yet started when the queue is destroyed are dropped; the destructor waits for those running.
class WorkerQueue
{
public:
    // The process's shared queue of default priority: a few threads, made at the first call. The main loop
    // is made before it, so the queue goes away (its threads joined) before the main loop does.
    static WorkerQueue& global();

    // At least one thread.
    explicit WorkerQueue(unsigned threadCount);
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;
    ~WorkerQueue();

    // Runs `work` on one of the threads. Any thread; an empty item is ignored.
    void async(std::function<void()> work);
    // Runs `work` on one of the threads, then posts `completion` to `loop`, where it runs in a later turn. The
    // loop must outlive the work. An empty completion only runs the work.
    void async(std::function<void()> work, RunLoop& loop, std::function<void()> completion);

    // Whether no item waits or runs. Any thread; the answer may be stale by the time it is read, but a
    // queue fed only from the asking thread that answers true stays idle until that thread queues more.
    bool isIdle() const;
    unsigned threadCount() const { return static_cast<unsigned>(mThreads.size()); }

private:
    void workerMain();

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mItems;
    bool mStopping = false;
    unsigned mRunning = 0;
    std::vector<std::thread> mThreads;
};

} // namespace platform
