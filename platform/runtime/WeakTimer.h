#pragma once

#include "platform/runtime/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// A timer that does not keep its target alive: it runs the action only while the target still exists (and
// holds it for the length of the call), and the first tick that finds the target gone invalidates the
// timer. The loop keeps a scheduled timer (the caller may drop the handle), until it is invalidated or, for
// a one-shot timer, has fired.
class WeakTimer : public std::enable_shared_from_this<WeakTimer>
{
public:
    // Schedules the timer on `loop`: first `interval` from now, then every `interval` when `repeats`.
    // Intervals under 0.1 ms are taken as 0.1 ms. The loop must outlive the timer's scheduling (invalidate
    // it before the loop goes). Null without an action.
    static std::shared_ptr<WeakTimer> schedule(RunLoop& loop, RunLoop::Clock::duration interval,
                                               std::weak_ptr<void> target, std::function<void()> action,
                                               bool repeats);

    WeakTimer(const WeakTimer&) = delete;
    WeakTimer& operator=(const WeakTimer&) = delete;

    // The timer fires no more; the loop lets it go. Any thread; further calls do nothing.
    void invalidate();
    bool isValid() const;

private:
    WeakTimer(RunLoop& loop, std::weak_ptr<void> target, std::function<void()> action, bool repeats);
    void fire();

    RunLoop& mLoop;
    std::weak_ptr<void> mTarget;
    std::function<void()> mAction;
    bool mRepeats;
    mutable std::mutex mMutex;
    RunLoop::TimerId mTimer = 0;
    bool mValid = true;
};

} // namespace platform
