#pragma once

#include "platform/runtime/RunLoop.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace platform {

// The frame clock: calls its callback on the run loop's thread at every display refresh (60 per second), or
// every n-th with a frame interval of n. A paused link costs nothing; pausing and resuming work from any
// thread. Hosts and tests that drive frames themselves call tick() instead of running a loop.
class DisplayLink
{
public:
    static constexpr int mscRefreshRate = 60;

    explicit DisplayLink(std::function<void()> callback);
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;
    // invalidate().
    ~DisplayLink();

    // Ticks from the loop from now on. A link is on one loop at most: later calls, and calls after
    // invalidate(), are ignored.
    void addToRunLoop(RunLoop& loop);
    // Stops the link for good: it leaves its loop and tick() does nothing any more. Loop thread.
    void invalidate();
    bool isValid() const { return mValid.load(); }

    // Any thread. Takes effect for the next tick.
    void setPaused(bool paused);
    bool isPaused() const { return mPaused.load(); }
    // Refreshes per tick, 1 or more; smaller values are ignored.
    void setFrameInterval(int interval);
    int getFrameInterval() const { return mFrameInterval.load(); }

    // One tick, as the loop delivers it: runs the callback unless the link is paused or invalidated.
    // Whether it ran. The callback may invalidate or destroy the link.
    bool tick();
    // Ticks that ran the callback.
    unsigned getTickCount() const { return mTickCount.load(); }

private:
    std::function<void()> mCallback;
    std::atomic<bool> mValid{true};
    std::atomic<bool> mPaused{false};
    std::atomic<int> mFrameInterval{1};
    std::atomic<unsigned> mTickCount{0};
    // Guards mLoop and mTimer, which pausing reads on other threads.
    mutable std::mutex mMutex;
    RunLoop* mLoop = nullptr;
    RunLoop::TimerId mTimer = 0;
};

} // namespace platform
