/*
 * Runs posted tasks, timers, idle tasks and synchronous calls from other threads in turns on one
 * thread. runOnce() is the single turn; run(), runUntil(), runUntilIdle() and advance() repeat it,
 * and wait() sleeps between turns until work arrives or a timer is due. Queues and timers are
 * guarded by mMutex, which is released before any callback runs, so callbacks may use the loop
 * freely. Only one turn runs at a time: a nested attempt returns without doing anything.
 */
#include "platform/runtime/RunLoop.h"

#include "platform/runtime/VirtualClock.h"

#include <algorithm>
#include <vector>

namespace platform {

// One runSync() call from another thread. The waiter sleeps on the call's own condition until the loop ran
// the task or dropped it.
struct RunLoop::SyncCall
{
    enum State
    {
        eWaiting,
        eRan,
        eDropped
    };

    std::function<void()> mTask;
    std::mutex mMutex;
    std::condition_variable mDone;
    State mState = eWaiting;

    void finish(State state)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mState = state;
        mDone.notify_all();
    }
};

namespace {

// Marks a turn for its length; a turn that finds one in progress does not start.
class TurnGuard
{
public:
    // exchange returns the earlier value, so only the guard that found false has entered, and only
    // that one clears the flag again.
    explicit TurnGuard(std::atomic<bool>& inTurn) : mInTurn(inTurn), mEntered(!inTurn.exchange(true)) {}
    ~TurnGuard()
    {
        if (mEntered)
            mInTurn.store(false);
    }
    TurnGuard(const TurnGuard&) = delete;
    TurnGuard& operator=(const TurnGuard&) = delete;
    bool entered() const { return mEntered; }

private:
    std::atomic<bool>& mInTurn;
    bool mEntered;
};

} // namespace

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

RunLoop::Clock::time_point RunLoop::now()
{
    return VirtualClock::steadyNow();
}

// The creating thread counts as the loop's thread until a turn runs on another one.
RunLoop::RunLoop() : mThread(std::this_thread::get_id()) {}

RunLoop::~RunLoop()
{
    std::deque<std::shared_ptr<SyncCall>> calls;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        calls.swap(mSyncCalls);
    }
    // Threads blocked in runSync() are released first, and their calls return false.
    for (const std::shared_ptr<SyncCall>& call : calls)
        call->finish(SyncCall::eDropped);
    // Work left unrun may own objects whose destruction calls back into the loop (a view that leaves it
    // removes its timer): it is destroyed here, while every member is intact and outside the lock. What that
    // destruction hands to the loop is dropped in the next round.
    for (;;) {
        std::deque<std::function<void()>> tasks;
        std::deque<std::function<void()>> idleTasks;
        std::map<TimerId, std::shared_ptr<Timer>> timers;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            tasks.swap(mTasks);
            idleTasks.swap(mIdleTasks);
            timers.swap(mTimers);
        }
        if (tasks.empty() && idleTasks.empty() && timers.empty())
            break;
    }
}

void RunLoop::post(std::function<void()> task)
{
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mTasks.push_back(std::move(task));
    mWake.notify_all();
}

RunLoop::TimerId RunLoop::postAfter(Clock::duration delay, std::function<void()> task)
{
    if (!task)
        return 0;
    // A negative delay counts as zero, which makes the timer due at the next turn. The zero
    // interval is never used, as the timer does not repeat.
    return addTimer(std::max(delay, Clock::duration::zero()), Clock::duration::zero(), false, std::move(task));
}

void RunLoop::postWhenIdle(std::function<void()> task)
{
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mIdleTasks.push_back(std::move(task));
    mWake.notify_all();
}

bool RunLoop::runSync(std::function<void()> task)
{
    if (!task)
        return false;
    // Queueing the call here would make the loop's thread wait for itself.
    if (isLoopThread()) {
        task();
        return true;
    }
    auto call = std::make_shared<SyncCall>();
    call->mTask = std::move(task);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSyncCalls.push_back(call);
        mWake.notify_all();
    }
    std::unique_lock<std::mutex> lock(call->mMutex);
    // The state is tested before sleeping, so a call that finished before this point is not
    // missed.
    call->mDone.wait(lock, [&] { return call->mState != SyncCall::eWaiting; });
    return call->mState == SyncCall::eRan;
}

bool RunLoop::isLoopThread() const
{
    return mThread.load() == std::this_thread::get_id();
}

RunLoop::TimerId RunLoop::addTimer(Clock::duration interval, std::function<void()> callback)
{
    // 0 is never a timer's id, as ids are counted up from 1; passing it to the other timer methods
    // has no effect.
    if (interval <= Clock::duration::zero() || !callback)
        return 0;
    return addTimer(interval, interval, true, std::move(callback));
}

RunLoop::TimerId RunLoop::addTimer(Clock::duration firstDelay, Clock::duration interval, bool repeats,
                                   std::function<void()> callback)
{
    auto timer = std::make_shared<Timer>();
    timer->mInterval = interval;
    timer->mNext = now() + firstDelay;
    timer->mCallback = std::move(callback);
    timer->mRepeats = repeats;
    std::lock_guard<std::mutex> lock(mMutex);
    const TimerId id = ++mLastTimer;
    mTimers[id] = std::move(timer);
    // Makes a sleeping wait() return, so that its wake-up time is worked out again with this timer
    // included.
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
    // The current turn may already hold the timer in its list of due ones; the mark stops it
    // there, while the erase stops later turns.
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
        // A resumed timer is due at once, whatever was left of its interval when it was paused.
        // Resuming one that is not paused returns above and leaves its due time alone.
        found->second->mNext = now();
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
    // The due time already set stays; the new interval counts from the next time it is moved on.
    if (found != mTimers.end() && found->second->mRepeats)
        found->second->mInterval = interval;
}

// Takes the calls one at a time and runs each without the lock. runOnce() comes here before its
// first task and after each task or callback, so a waiting thread is held up by at most one of
// them.
unsigned RunLoop::runSyncCalls()
{
    unsigned ran = 0;
    for (;;) {
        std::shared_ptr<SyncCall> call;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mSyncCalls.empty())
                return ran;
            call = std::move(mSyncCalls.front());
            mSyncCalls.pop_front();
        }
        call->mTask();
        call->finish(SyncCall::eRan);
        ++ran;
    }
}

unsigned RunLoop::runOnce()
{
    TurnGuard turn(mInTurn);
    if (!turn.entered())
        return 0;
    mThread.store(std::this_thread::get_id());

    std::deque<std::function<void()>> tasks;
    TimerId lastTimerBefore = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Tasks posted from here on go into the emptied queue and wait for the next turn, so a
        // task that posts itself again cannot keep the timers from running.
        tasks.swap(mTasks);
        lastTimerBefore = mLastTimer;
    }
    unsigned ran = runSyncCalls();
    for (std::function<void()>& task : tasks) {
        task();
        ++ran;
        ran += runSyncCalls();
    }

    std::vector<std::pair<TimerId, std::shared_ptr<Timer>>> due;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const Clock::time_point time = now();
        // The map is ordered by id, so timers due in the same turn fire in the order they were
        // made, not by due time.
        for (const auto& [id, timer] : mTimers) {
            // Timers made during this turn wait for the next one.
            if (id > lastTimerBefore || timer->mPaused || timer->mNext > time)
                continue;
            due.emplace_back(id, timer);
            if (!timer->mRepeats)
                continue;
            // Stepping from the old due time keeps the rhythm despite a late turn: due at 100 with
            // interval 10, a turn at 103 sets 110. A turn at 125 would still leave 110 in the
            // past, so the missed firings are skipped and it becomes 135.
            timer->mNext += timer->mInterval;
            if (timer->mNext <= time)
                timer->mNext = time + timer->mInterval;
        }
    }
    for (const auto& [id, timer] : due) {
        std::function<void()> callback;
        {
            // An earlier callback of this turn may have removed or paused it.
            std::lock_guard<std::mutex> lock(mMutex);
            // A one-shot timer paused here stays in mTimers and fires after it is resumed.
            if (timer->mRemoved || timer->mPaused)
                continue;
            if (timer->mRepeats) {
                callback = timer->mCallback;
            } else {
                timer->mRemoved = true;
                // Erased before its callback runs, so a removeTimer() from within that callback
                // finds nothing to do.
                mTimers.erase(id);
                callback = std::move(timer->mCallback);
            }
        }
        callback();
        ++ran;
        ran += runSyncCalls();
    }
    // Idle tasks run only in a turn that found no other work.
    if (ran > 0)
        return ran;

    std::deque<std::function<void()>> idle;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        idle.swap(mIdleTasks);
    }
    for (std::function<void()>& task : idle) {
        task();
        ++ran;
        ran += runSyncCalls();
    }
    return ran;
}

unsigned RunLoop::runUntilIdle()
{
    if (mInTurn.load())
        return 0;
    unsigned total = 0;
    // Idle tasks count as work too, so this ends at the first turn that ran nothing at all. A task
    // that posts itself again each time would keep it going.
    for (unsigned ran = runOnce(); ran > 0; ran = runOnce())
        total += ran;
    return total;
}

void RunLoop::advance(Clock::duration duration)
{
    if (mInTurn.load())
        return;
    if (!VirtualClock::isActive()) {
        // In real time there is no clock to move: the loop runs until the duration has passed or
        // stop() is called.
        runUntil(nullptr, duration);
        return;
    }
    const Clock::time_point target = now() + std::max(duration, Clock::duration::zero());
    for (;;) {
        runUntilIdle();
        Clock::time_point next = target;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            for (const auto& [id, timer] : mTimers) {
                // Narrows next to the earliest due time not after the target. With the target at
                // 100 and timers at 70 and 40, this pass goes to 40 and the following one to 70,
                // so each timer's callback sees its own time.
                if (!timer->mPaused && timer->mNext <= next) {
                    next = timer->mNext;
                    found = true;
                }
            }
        }
        if (!found)
            break;
        // Comes before the clock moves, so tasks posted by the background work are run at the
        // present virtual time.
        waitForBackgroundWork();
        VirtualClock::advanceTo(next);
        // A timer due now that this pass could not run (made in the turn that ended it) runs in the next
        // pass's first turn; time does not move past it before.
        if (next >= target) {
            runUntilIdle();
            break;
        }
    }
    waitForBackgroundWork();
    VirtualClock::advanceTo(target);
    runUntilIdle();
}

void RunLoop::setBackgroundWork(std::function<bool()> busy, Clock::duration patience)
{
    mBackgroundBusy = std::move(busy);
    mBackgroundPatience = patience;
}

void RunLoop::waitForBackgroundWork()
{
    if (!mBackgroundBusy)
        return;
    // The patience is measured with Clock::now(), because now() may be virtual and stand still
    // during the wait.
    const Clock::time_point deadline = Clock::now() + mBackgroundPatience;
    for (;;) {
        runUntilIdle();
        if (!mBackgroundBusy() || Clock::now() >= deadline)
            return;
        // The end of background work need not wake the loop, so busy is asked again at least about
        // every millisecond; a posted task ends the wait sooner.
        wait(std::min(deadline, Clock::now() + std::chrono::milliseconds(1)));
    }
}

void RunLoop::wait(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The wake-up time is worked out under the same lock that guards the changes, so none is missed. Under a
    // virtual clock no timer becomes due by waiting.
    mChanged = false;
    Clock::time_point wake = deadline;
    if (!VirtualClock::isActive()) {
        for (const auto& [id, timer] : mTimers)
            if (!timer->mPaused && timer->mNext < wake)
                wake = timer->mNext;
    }
    // Work queued before the call makes the condition true at once, so there is no sleep with
    // something left to run.
    mWake.wait_until(lock, wake, [this] {
        return !mTasks.empty() || !mSyncCalls.empty() || !mIdleTasks.empty() || mStopRequested || mChanged;
    });
}

bool RunLoop::takeStop()
{
    std::lock_guard<std::mutex> lock(mMutex);
    const bool stop = mStopRequested;
    // Each request is used up by the run that sees it. One made before run() starts ends that run
    // after its first turn.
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
    if (mInTurn.load())
        return;
    for (;;) {
        const unsigned ran = runOnce();
        if (takeStop())
            return;
        // After a turn that did something, the next follows without sleeping, as its tasks may
        // have posted more.
        if (ran == 0)
            // A day stands for "until woken": far enough, and no overflow in the clock arithmetic.
            wait(Clock::now() + std::chrono::hours(24));
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, Clock::duration timeout)
{
    if (mInTurn.load())
        return false;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        const unsigned ran = runOnce();
        // Asked after at least one turn, even with a zero timeout, and before the stop request and
        // the deadline, so a condition met in the last turn still counts as success.
        if (done && done())
            return true;
        if (takeStop() || Clock::now() >= deadline)
            return false;
        if (ran == 0)
            wait(deadline);
    }
}

} // namespace platform
