/*
 * Builds a frame clock from a repeating run loop timer whose callback is tick(). Pause state and
 * frame interval live in atomics; changes are also forwarded to the timer once the link is on a
 * loop, and earlier settings are applied when it joins.
 */
#include "platform/runtime/DisplayLink.h"

#include <chrono>

namespace platform {

namespace {

RunLoop::Clock::duration periodOf(int frameInterval)
{
    // Multiplied before dividing to lose less to truncation: interval 1 gives 16666666 ns,
    // interval 2 gives 33333333.
    return std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::nanoseconds(1000000000LL) *
                                                                frameInterval / DisplayLink::mscRefreshRate);
}

} // namespace

DisplayLink::DisplayLink(std::function<void()> callback) : mCallback(std::move(callback)) {}

DisplayLink::~DisplayLink()
{
    invalidate();
}

void DisplayLink::addToRunLoop(RunLoop& loop)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mLoop || !mValid.load())
        return;
    mLoop = &loop;
    // The timer holds a bare this, so the destructor must take it off the loop.
    mTimer = loop.addTimer(periodOf(mFrameInterval.load()), [this] { tick(); });
    loop.setTimerPaused(mTimer, mPaused.load());
}

void DisplayLink::invalidate()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mValid.store(false);
    if (mLoop)
        mLoop->removeTimer(mTimer);
    mLoop = nullptr;
    mTimer = 0;
}

void DisplayLink::setPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPaused.store(paused);
    if (mLoop)
        mLoop->setTimerPaused(mTimer, paused);
}

void DisplayLink::setFrameInterval(int interval)
{
    if (interval < 1)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mFrameInterval.store(interval);
    if (mLoop)
        mLoop->setTimerInterval(mTimer, periodOf(interval));
}

bool DisplayLink::tick()
{
    // Takes no lock, so the callback may pause or invalidate the link without blocking on mMutex.
    if (!mValid.load() || mPaused.load() || !mCallback)
        return false;
    mTickCount.fetch_add(1);
    // A copy: the callback may destroy the link, and with it mCallback, while it runs.
    std::function<void()> callback = mCallback;
    callback();
    return true;
}

} // namespace platform
