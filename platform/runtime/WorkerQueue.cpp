#include "platform/runtime/WorkerQueue.h"

#include "platform/runtime/RunLoop.h"

#include <algorithm>

namespace platform {

WorkerQueue& WorkerQueue::global()
{
    // The main loop first: statics go in the reverse order of their making, so the threads, which post to
    // it, are joined while it still exists.
    RunLoop::main();
    // Enough to keep a few searches going while the loader and the HTTP transport have their own threads.
    static WorkerQueue queue(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return queue;
}

WorkerQueue::WorkerQueue(unsigned threadCount)
{
    const unsigned count = std::max(threadCount, 1u);
    mThreads.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        mThreads.emplace_back([this] { workerMain(); });
}

WorkerQueue::~WorkerQueue()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        mItems.clear();
    }
    mWake.notify_all();
    for (std::thread& thread : mThreads)
        thread.join();
}

void WorkerQueue::async(std::function<void()> work)
{
    if (!work)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mStopping)
            return;
        mItems.push_back(std::move(work));
    }
    mWake.notify_one();
}

void WorkerQueue::async(std::function<void()> work, RunLoop& loop, std::function<void()> completion)
{
    if (!work)
        return;
    if (!completion) {
        async(std::move(work));
        return;
    }
    async([work = std::move(work), &loop, completion = std::move(completion)]() mutable {
        work();
        loop.post(std::move(completion));
    });
}

void WorkerQueue::workerMain()
{
    for (;;) {
        std::function<void()> item;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mStopping || !mItems.empty(); });
            if (mStopping)
                return;
            item = std::move(mItems.front());
            mItems.pop_front();
            ++mRunning;
        }
        item();
        // Dropped before the count: whatever the item's captures release is released while it still counts.
        item = nullptr;
        std::lock_guard<std::mutex> lock(mMutex);
        --mRunning;
    }
}

bool WorkerQueue::isIdle() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mItems.empty() && mRunning == 0;
}

} // namespace platform
