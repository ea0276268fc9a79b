/*
 * Runs posted tasks and repeating timers on the thread that calls run(), runUntil() or runOnce().
 * Other threads change the queue, the timers or the stop flag under one mutex and signal the
 * condition variable where the sleeping loop has to react. A turn takes its work out under the
 * lock and runs it unlocked, after which the loop checks for a stop and sleeps until the next
 * reason to wake.
 */
#include "platform/RunLoop.h"

#include <vector>

namespace platform {

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::post(std::function<void()> task)
{
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mTasks.push_back(std::move(task));
    mWake.notify_all();
}

RunLoop::TimerId RunLoop::addTimer(Clock::duration interval, std::function<void()> callback)
{
    if (interval <= Clock::duration::zero() || !callback)
        return 0;
    auto timer = std::make_shared<Timer>();
    timer->mInterval = interval;
    timer->mNext = Clock::now() + interval;
    timer->mCallback = std::move(callback);
    std::lock_guard<std::mutex> lock(mMutex);
    // Incremented before use, so the first id is 1 and 0 can stand for a refused timer.
    const TimerId id = ++mLastTimer;
    mTimers[id] = std::move(timer);
    // wait() sleeps on a predicate, so a signal alone would not end it; the flag makes the loop
    // recompute its wake-up time for the new timer.
    mChanged = true;
    mWake.notify_all();
    return id;
}

void RunLoop::removeTimer(TimerId timer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mTimers.find(timer);
    if (found == mTimers.end())
        return;
    // runOnce may already hold this timer in its list of due ones; the mark reaches it there,
    // where erasing the map entry would not.
    found->second->mRemoved = true;
    mTimers.erase(found);
}

void RunLoop::setTimerPaused(TimerId timer, bool paused)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mTimers.find(timer);
    if (found == mTimers.end() || found->second->mPaused == paused)
        return;
    found->second->mPaused = paused;
    if (!paused) {
        // Due at once, whatever time was left when it was paused.
        found->second->mNext = Clock::now();
        mChanged = true;
        mWake.notify_all();
    }
}

bool RunLoop::isTimerPaused(TimerId timer) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mTimers.find(timer);
    return found != mTimers.end() && found->second->mPaused;
}

void RunLoop::setTimerInterval(TimerId timer, Clock::duration interval)
{
    if (interval <= Clock::duration::zero())
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mTimers.find(timer);
    // mNext stays as it is, so the run already scheduled keeps its time and the new interval
    // counts from there.
    if (found != mTimers.end())
        found->second->mInterval = interval;
}

unsigned RunLoop::runOnce()
{
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Tasks posted by these tasks land in the emptied queue and wait for the next turn, so a
        // task that reposts itself cannot hold up the timers.
        tasks.swap(mTasks);
    }
    unsigned ran = 0;
    for (std::function<void()>& task : tasks) {
        task();
        ++ran;
    }

    std::vector<std::shared_ptr<Timer>> due;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const Clock::time_point now = Clock::now();
        for (auto& [id, timer] : mTimers) {
            if (timer->mPaused || timer->mNext > now)
                continue;
            // Keeps to the original rhythm unless a whole interval was missed. With interval 10
            // and mNext 100, a turn at 105 schedules 110; a turn at 135 finds 110 already past and
            // schedules 145.
            timer->mNext += timer->mInterval;
            if (timer->mNext <= now)
                timer->mNext = now + timer->mInterval;
            due.push_back(timer);
        }
    }
    for (const std::shared_ptr<Timer>& timer : due) {
        std::function<void()> callback;
        {
            // An earlier callback of this turn may have removed or paused it.
            std::lock_guard<std::mutex> lock(mMutex);
            if (timer->mRemoved || timer->mPaused)
                continue;
            // Copied under the lock and called without it, so the callback may remove its own
            // timer or call the loop without deadlock.
            callback = timer->mCallback;
        }
        callback();
        ++ran;
    }
    return ran;
}

void RunLoop::wait(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The wake-up time is worked out under the same lock that guards the changes, so none is missed.
    mChanged = false;
    Clock::time_point wake = deadline;
    for (const auto& [id, timer] : mTimers)
        if (!timer->mPaused && timer->mNext < wake)
            wake = timer->mNext;
    // The predicate is tested before sleeping, so a task posted or a stop requested earlier
    // returns at once.
    mWake.wait_until(lock, wake, [this] { return !mTasks.empty() || mStopRequested || mChanged; });
}

bool RunLoop::takeStop()
{
    std::lock_guard<std::mutex> lock(mMutex);
    const bool stop = mStopRequested;
    mStopRequested = false;
    return stop;
}

void RunLoop::stop()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mStopRequested = true;
    mWake.notify_all();
}

void RunLoop::run()
{
    for (;;) {
        // The turn comes before the stop check, so a stop requested before run() still lets one
        // turn run.
        runOnce();
        if (takeStop())
            return;
        // A day stands for "until woken": far enough, and no overflow in the clock arithmetic.
        wait(Clock::now() + std::chrono::hours(24));
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, Clock::duration timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        runOnce();
        // Asked before the stop and the deadline, so a result that arrives in the last turn still
        // counts. With no `done`, only those two end the loop.
        if (done && done())
            return true;
        if (takeStop() || Clock::now() >= deadline)
            return false;
        wait(deadline);
    }
}

} // namespace platform
