#include "meshcodec/QxCTMInflater.h"

#include "meshcodec/QxCTMStream.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

namespace {

size_t defaultHelpers()
{
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::min<size_t>(QxCTMInflater::mscMaxHelpers, hardware > 1 ? hardware - 1 : 0);
}

std::atomic<size_t> gMaxHelpers{defaultHelpers()};

// One load's arrays, handed out one at a time to its own thread and to at most mHelperSlots helpers.
struct Batch
{
    std::vector<QxCTMPackedArray>* mArrays = nullptr;
    // Largest first: the longest inflation starts at once and the shorter ones fill in beside it.
    std::vector<size_t> mOrder;
    size_t mNextClaim = 0;
    size_t mDone = 0;
    size_t mHelperSlots = 0;
};

// The helper threads every load shares, started as loads first ask for them and joined at exit. A batch
// waits in the queue while it has arrays nobody has claimed; the load's own thread claims them too, so a
// load never waits for a helper that is busy with another load, only for arrays already being inflated.
class HelperPool
{
public:
    static HelperPool& get()
    {
        static HelperPool pool;
        return pool;
    }

    ~HelperPool()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWork.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }

    void run(Batch& batch)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        startHelpers(batch.mHelperSlots);
        batch.mHelperSlots = std::min(batch.mHelperSlots, mThreads.size());
        if (batch.mHelperSlots > 0) {
            mQueue.push_back(&batch);
            mWork.notify_all();
        }
        work(batch, lock);
        mFinished.wait(lock, [&] { return batch.mDone == batch.mOrder.size(); });
    }

private:
    HelperPool() = default;

    // Under mMutex. A thread that cannot be started leaves the work to the others and the load's own thread.
    void startHelpers(size_t wanted)
    {
        wanted = std::min(wanted, QxCTMInflater::mscMaxHelpers);
        try {
            while (mThreads.size() < wanted)
                mThreads.emplace_back([this] { helperLoop(); });
        } catch (const std::system_error&) {
        }
    }

    // Under mMutex: the next unclaimed array of `batch`; the batch leaves the queue with its last one.
    bool claim(Batch& batch, size_t& index)
    {
        if (batch.mNextClaim == batch.mOrder.size())
            return false;
        index = batch.mOrder[batch.mNextClaim++];
        if (batch.mNextClaim == batch.mOrder.size()) {
            const auto queued = std::find(mQueue.begin(), mQueue.end(), &batch);
            if (queued != mQueue.end())
                mQueue.erase(queued);
        }
        return true;
    }

    // Inflates arrays of `batch` until none is left to claim. The count of finished arrays rises and the next
    // claim fails within one hold of the lock, so the batch's owner, which may return and destroy it as soon
    // as the count is complete, cannot do so while this thread still looks at it.
    void work(Batch& batch, std::unique_lock<std::mutex>& lock)
    {
        size_t index = 0;
        bool claimed = claim(batch, index);
        while (claimed) {
            lock.unlock();
            QxCTMStream::inflate((*batch.mArrays)[index]);
            lock.lock();
            if (++batch.mDone == batch.mOrder.size())
                mFinished.notify_all();
            claimed = claim(batch, index);
        }
    }

    Batch* batchWithSlot() const
    {
        const auto found =
            std::find_if(mQueue.begin(), mQueue.end(), [](const Batch* batch) { return batch->mHelperSlots > 0; });
        return found == mQueue.end() ? nullptr : *found;
    }

    void helperLoop()
    {
        pthread_setname_np(pthread_self(), "QxCTMInflate");
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWork.wait(lock, [&] { return mStopping || batchWithSlot(); });
            if (mStopping)
                return;
            Batch* batch = batchWithSlot();
            --batch->mHelperSlots;
            work(*batch, lock);
        }
    }

    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mFinished;
    std::deque<Batch*> mQueue;
    std::vector<std::thread> mThreads;
    bool mStopping = false;
};

} // namespace

void QxCTMInflater::inflate(std::vector<QxCTMPackedArray>& arrays)
{
    const size_t worthAHelper = size_t(std::count_if(arrays.begin(), arrays.end(), [](const QxCTMPackedArray& a) {
        return a.mPacked.size() >= mscWorthAHelper;
    }));
    const size_t helpers = std::min(getMaxHelpers(), worthAHelper > 0 ? worthAHelper - 1 : 0);
    if (helpers == 0) {
        for (QxCTMPackedArray& array : arrays)
            QxCTMStream::inflate(array);
        return;
    }

    Batch batch;
    batch.mArrays = &arrays;
    batch.mOrder.resize(arrays.size());
    std::iota(batch.mOrder.begin(), batch.mOrder.end(), size_t(0));
    std::stable_sort(batch.mOrder.begin(), batch.mOrder.end(),
                     [&](size_t a, size_t b) { return arrays[a].mPacked.size() > arrays[b].mPacked.size(); });
    batch.mHelperSlots = helpers;
    HelperPool::get().run(batch);
}

void QxCTMInflater::setMaxHelpers(size_t count)
{
    gMaxHelpers = std::min(count, mscMaxHelpers);
}

size_t QxCTMInflater::getMaxHelpers()
{
    return gMaxHelpers;
}
