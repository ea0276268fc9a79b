#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

// A queue of work run by one thread, the loop's thread: tasks posted from any thread and repeating timers.
// The program's main thread runs the main loop (main()); every UI call, engine call and frame happens
// there, and other threads hand their results back by posting. Each turn runs the tasks posted before it
// began, in posting order, then the timers that are due; a turn's work runs without the loop's lock, so it
// may post, add or remove timers, or stop the loop.
class RunLoop
{
public:
    using Clock = std::chrono::steady_clock;
    // 0 is never a timer.
    using TimerId = unsigned;

    // The main thread's loop, made at the first call.
    static RunLoop& main();

    RunLoop() = default;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    // Tasks still queued are dropped unrun.
    ~RunLoop() = default;

    // Any thread. An empty task is ignored.
    void post(std::function<void()> task);

    // A timer that runs the callback every `interval` from now on, first one interval from now. A timer
    // that falls behind skips the ticks it missed rather than running them back to back. Any thread.
    TimerId addTimer(Clock::duration interval, std::function<void()> callback);
    // The timer runs no more, even when it is due in the turn that is running. Unknown ids are ignored.
    // Any thread.
    void removeTimer(TimerId timer);
    // A paused timer does not run and does not wake the loop; resumed, it runs at the next turn, then every
    // interval. Any thread.
    void setTimerPaused(TimerId timer, bool paused);
    bool isTimerPaused(TimerId timer) const;
    // From its next run on. Intervals that are not positive are ignored. Any thread.
    void setTimerInterval(TimerId timer, Clock::duration interval);

    // Runs turns, sleeping while nothing is due, until stop().
    void run();
    // Any thread: run() or runUntil() returns after the turn in progress (or at once when waiting).
    void stop();
    // Runs turns until `done` answers true (asked after each turn), stop() is called or the timeout passes.
    // Whether `done` answered true.
    bool runUntil(const std::function<bool()>& done, Clock::duration timeout);
    // One turn without waiting: the queued tasks, then the due timers. How many of them ran.
    unsigned runOnce();

private:
    struct Timer
    {
        Clock::duration mInterval;
        Clock::time_point mNext;
        std::function<void()> mCallback;
        bool mPaused = false;
        bool mRemoved = false;
    };

    // Sleeps until a task is posted, a timer changes or is due, stop() is called, or the deadline.
    void wait(Clock::time_point deadline);
    // Takes a pending stop request.
    bool takeStop();

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mTasks;
    std::map<TimerId, std::shared_ptr<Timer>> mTimers;
    TimerId mLastTimer = 0;
    bool mStopRequested = false;
    bool mChanged = false;
};

} // namespace platform
