#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// A queue of work run by one thread, the loop's thread: tasks posted from any thread, one-shot and
// repeating timers, and idle callbacks. The program's main thread runs the main loop (main()); every UI
// call, engine call and frame happens there, and other threads hand their results back by posting.
//
// A turn runs, in this order: the tasks posted before it began, in posting order (across all posting
// threads: the order in which their post() calls took the loop's lock); then the timers that are due and
// were made before the turn began; and only when it found neither, the idle callbacks posted before it.
// Synchronous calls from other threads (runSync) overtake the waiting tasks: they run between two tasks of
// a turn, or at its start. A turn's work runs without the loop's lock, so it may post, add or remove
// timers, or stop the loop; what it posts runs in a later turn, never inside the one that posted it.
//
// Turns do not nest: run(), runUntil(), runOnce(), runUntilIdle() and advance() called from inside a turn
// of the same loop do nothing (a task's poster relies on its turn ending first).
//
// Time is the steady clock, or virtual time while a VirtualClock is installed (then timers become due only
// as advance() moves time; waiting for one would never end).
class RunLoop
{
public:
    using Clock = std::chrono::steady_clock;
    // 0 is never a timer.
    using TimerId = unsigned;

    // The main thread's loop, made at the first call; its thread is the one that makes that call until a
    // thread runs a turn of it.
    static RunLoop& main();
    // The loops' time: the virtual clock's reading while one is installed, else the steady clock's.
    static Clock::time_point now();

    // The constructing thread is the loop's thread until another one runs a turn.
    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;
    // Tasks, timers and idle callbacks still queued are dropped unrun; threads waiting in runSync() return
    // false. No thread may be running a turn of the loop or post to it any more.
    ~RunLoop();

    // Any thread. An empty task is ignored.
    void post(std::function<void()> task);
    // Runs the task once, `delay` from now at the earliest, and never in the turn in progress (a delay of
    // zero runs it in the next turn's timers). The id removes it before it ran (removeTimer). Any thread.
    // 0, and nothing scheduled, for an empty task.
    TimerId postAfter(Clock::duration delay, std::function<void()> task);
    // Runs the task once, in the next turn that finds no task and no due timer. Any thread.
    void postWhenIdle(std::function<void()> task);
    // On the loop's thread: runs the task at once, inline. On any other thread: has the loop run it, ahead
    // of the tasks still waiting, and blocks until it has run. Whether it ran: false when the loop was
    // destroyed before it got to the task (or for an empty task). The calling thread must not be one the
    // loop's thread is waiting for.
    bool runSync(std::function<void()> task);
    // Whether the calling thread is the loop's thread (see main() and the constructor).
    bool isLoopThread() const;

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
    // Runs turns until `done` answers true (asked after each turn), stop() is called or the timeout passes
    // (real time, also under a virtual clock). Whether `done` answered true.
    bool runUntil(const std::function<bool()>& done, Clock::duration timeout);
    // One turn without waiting. How many tasks, timers and idle callbacks ran.
    unsigned runOnce();
    // Runs turns without waiting until one finds nothing to do: no task, no due timer, no idle callback.
    // Timers due later are left for later. How much ran in all. Work that keeps posting more work keeps it
    // running.
    unsigned runUntilIdle();
    // Under a virtual clock: moves time forward by `duration`, stopping at each timer's time on the way to
    // run what is then due (runUntilIdle), so timers, the display link and engine animations see every
    // moment they asked for, in order. Without one: runs the loop for `duration` of real time. Loop thread.
    void advance(Clock::duration duration);
    // Under a virtual clock, work done on other threads (loading, decoding) takes no virtual time at all:
    // while `busy` answers true, advance() keeps running the loop's turns in real time and moves time no
    // further, so that what those threads deliver lands at the same moment on every run, however fast they
    // are. Asked on the loop thread only; an empty function (the default) waits for nothing. A wait that
    // lasts longer than `patience` of real time gives up and lets time move (a thread that never finishes
    // must not stop the clock for good).
    void setBackgroundWork(std::function<bool()> busy, Clock::duration patience = std::chrono::seconds(30));

private:
    struct Timer
    {
        Clock::duration mInterval;
        Clock::time_point mNext;
        std::function<void()> mCallback;
        bool mRepeats = true;
        bool mPaused = false;
        bool mRemoved = false;
    };
    struct SyncCall;

    TimerId addTimer(Clock::duration firstDelay, Clock::duration interval, bool repeats,
                     std::function<void()> callback);
    // Runs the synchronous calls waiting now. How many ran.
    unsigned runSyncCalls();
    // Sleeps until a task is posted, a timer changes or is due, stop() is called, or the deadline.
    void wait(Clock::time_point deadline);
    // Takes a pending stop request.
    bool takeStop();
    // Runs turns in real time while the background work is busy (see setBackgroundWork).
    void waitForBackgroundWork();

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mTasks;
    std::deque<std::shared_ptr<SyncCall>> mSyncCalls;
    std::deque<std::function<void()>> mIdleTasks;
    std::map<TimerId, std::shared_ptr<Timer>> mTimers;
    TimerId mLastTimer = 0;
    std::function<bool()> mBackgroundBusy;
    Clock::duration mBackgroundPatience{};
    bool mStopRequested = false;
    bool mChanged = false;
    std::atomic<std::thread::id> mThread;
    // Set while a turn runs.
    std::atomic<bool> mInTurn{false};
};

} // namespace platform
