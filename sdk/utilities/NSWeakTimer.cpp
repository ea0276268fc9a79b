#include "sdk/utilities/NSWeakTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

std::shared_ptr<platform::WeakTimer> NSWeakTimer::schedule(double seconds, std::weak_ptr<void> target,
                                                           std::function<void()> action, bool repeats)
{
    // NaN, infinities and huge intervals would not convert to a duration: NaN and what is not positive become
    // 0 (the platform timer's shortest interval then), anything longer than about 30 years that.
    constexpr double mscLongestSeconds = 1.0e9;
    if (std::isnan(seconds) || seconds <= 0.0)
        seconds = 0.0;
    seconds = std::min(seconds, mscLongestSeconds);
    const auto interval =
        std::chrono::duration_cast<platform::RunLoop::Clock::duration>(std::chrono::duration<double>(seconds));
    return platform::WeakTimer::schedule(platform::RunLoop::main(), interval, std::move(target), std::move(action),
                                         repeats);
}
