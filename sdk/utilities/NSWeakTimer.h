#pragma once
#include "platform/runtime/WeakTimer.h"

#include <memory>

// A repeating (or one-shot) timer on the main loop that does not keep its target alive: each tick calls the
// target's operation while the target exists, and the first tick that finds it gone stops the timer. The
// caller keeps the returned timer to invalidate it earlier; dropping it does not stop the timer.
class NSWeakTimer
{
public:
    NSWeakTimer() = delete;

    // First `seconds` from now, then every `seconds` when `repeats`. Intervals that are not positive (or NaN),
    // or shorter than 0.1 ms, are taken as 0.1 ms; longer than 1e9 s as 1e9 s. Null without a target or an
    // operation. Main thread (the main loop's timers fire there).
    template <class T>
    static std::shared_ptr<platform::WeakTimer> scheduledTimerWithTimeInterval(double seconds,
                                                                               const std::shared_ptr<T>& target,
                                                                               void (T::*selector)(), bool repeats)
    {
        if (!target || !selector)
            return nullptr;
        // The timer holds the target for the length of each call, so the raw pointer is alive when used.
        T* receiver = target.get();
        return schedule(
            seconds, std::weak_ptr<void>(target), [receiver, selector] { (receiver->*selector)(); }, repeats);
    }

private:
    static std::shared_ptr<platform::WeakTimer> schedule(double seconds, std::weak_ptr<void> target,
                                                         std::function<void()> action, bool repeats);
};
