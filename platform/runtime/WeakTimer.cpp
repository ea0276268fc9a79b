/*
 * Ties a run loop timer to a weakly held target. schedule() hands the loop a callback that owns
 * the timer, and each tick passes through fire(), which locks the target before running the
 * action. A target found gone ends in invalidate(), which takes the callback off the loop. The
 * mutex guards the id and the valid flag, and is released before the action runs.
 */
#include "platform/runtime/WeakTimer.h"

namespace platform {

namespace {
constexpr RunLoop::Clock::duration mscShortestInterval = std::chrono::microseconds(100);
}

std::shared_ptr<WeakTimer> WeakTimer::schedule(RunLoop& loop, RunLoop::Clock::duration interval,
                                               std::weak_ptr<void> target, std::function<void()> action,
                                               bool repeats)
{
    if (!action)
        return nullptr;
    std::shared_ptr<WeakTimer> timer(new WeakTimer(loop, std::move(target), std::move(action), repeats));
    interval = std::max(interval, mscShortestInterval);
    // The loop's callback owns the timer until the loop removes it.
    auto fire = [timer] { timer->fire(); };
    // Held until the id is stored: a tick on the loop's thread blocks in isValid() meanwhile, so
    // it cannot clear mTimer before this assignment.
    std::lock_guard<std::mutex> lock(timer->mMutex);
    timer->mTimer = repeats ? loop.addTimer(interval, fire) : loop.postAfter(interval, fire);
    return timer;
}

WeakTimer::WeakTimer(RunLoop& loop, std::weak_ptr<void> target, std::function<void()> action, bool repeats)
    : mLoop(loop), mTarget(std::move(target)), mAction(std::move(action)), mRepeats(repeats)
{}

void WeakTimer::invalidate()
{
    RunLoop::TimerId timer = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mValid)
            return;
        mValid = false;
        timer = mTimer;
        mTimer = 0;
    }
    // Outside the lock: removing drops the loop's callback, which may hold the last reference to this.
    std::shared_ptr<WeakTimer> keep = shared_from_this();
    mLoop.removeTimer(timer);
}

bool WeakTimer::isValid() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mValid;
}

void WeakTimer::fire()
{
    if (!isValid())
        return;
    std::shared_ptr<void> target = mTarget.lock();
    if (!target) {
        invalidate();
        return;
    }
    // Marked spent before the action, which therefore sees isValid() false and may call
    // invalidate() without effect.
    if (!mRepeats) {
        std::lock_guard<std::mutex> lock(mMutex);
        mValid = false;
        mTimer = 0;
    }
    mAction();
}

} // namespace platform
