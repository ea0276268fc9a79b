#include "clock/QxTimeHelpers.h"

#include "clock/QxClock.h"
#include "platform/runtime/VirtualClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Written once by the global initialisation, before any other thread reads it.
QxClock::Time gStartTime;

constexpr int64_t mscMicrosecondsPerSecond = 1000000;
// Length of the millisecond window the period helpers read.
constexpr int64_t mscWindowSeconds = 1000;

int64_t windowMilliseconds()
{
    const QxClock::Time now = QxClock::now();
    return (now.mSeconds % mscWindowSeconds) * 1000 + now.mMicroseconds / 1000;
}

float timeInPeriodMilliseconds(int64_t periodMilliseconds)
{
    return static_cast<float>(windowMilliseconds() % periodMilliseconds) / 1000.0f;
}

} // namespace

void qxGetTimeOfDay()
{
    gStartTime = QxClock::now();
}

namespace Qx {

double getElapsedSeconds()
{
    // On a virtual clock the reading must not depend on when the process started before the clock was
    // installed: what the engine derives from it periodically (the shaders' time constants) would start at
    // another phase on every run. It moves on from the next whole window after the seconds elapsed until then,
    // so it jumps forward, never back, when a clock is installed under a running engine.
    if (QxClock::getSource() == &QxClock::platformClock && platform::VirtualClock::isActive()) {
        const double before =
            std::chrono::duration<double>(platform::VirtualClock::wallStart().time_since_epoch()).count() -
            (static_cast<double>(gStartTime.mSeconds) + static_cast<double>(gStartTime.mMicroseconds) / 1000000.0);
        const double window = static_cast<double>(mscWindowSeconds);
        return std::ceil(std::max(before, 0.0) / window) * window +
               std::chrono::duration<double>(platform::VirtualClock::elapsed()).count();
    }
    const QxClock::Time now = QxClock::now();
    return static_cast<double>(now.mSeconds - gStartTime.mSeconds) +
           static_cast<double>(now.mMicroseconds - gStartTime.mMicroseconds) / 1000000.0;
}

uint64_t getTimeMicroseconds()
{
    const QxClock::Time now = QxClock::now();
    return static_cast<uint64_t>(now.mSeconds * mscMicrosecondsPerSecond + now.mMicroseconds);
}

uint64_t secondsToMicroseconds(float seconds)
{
    const float microseconds = seconds * 1000000.0f;
    if (!(microseconds > 0.0f))
        return 0;
    // 2^64 is exact in float; anything at or above it does not convert.
    if (microseconds >= 18446744073709551616.0f)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(microseconds);
}

float microsecondsToSeconds(uint64_t microseconds)
{
    return static_cast<float>(microseconds) / 1000000.0f;
}

float getTimeInPeriod(float periodSeconds)
{
    const float milliseconds = periodSeconds * 1000.0f;
    int64_t periodMilliseconds = 1000;
    if (std::isfinite(milliseconds)) {
        // Every period beyond the window leaves the window's reading unchanged; clamping keeps the
        // conversion defined.
        const float limit = static_cast<float>(mscWindowSeconds * 1000 * 2);
        const float clamped = std::fmax(-limit, std::fmin(limit, milliseconds));
        if (const auto truncated = static_cast<int64_t>(clamped); truncated != 0)
            periodMilliseconds = truncated;
    }
    return timeInPeriodMilliseconds(std::llabs(periodMilliseconds));
}

float getPhaseInPeriod(float periodSeconds)
{
    if (std::fabs(periodSeconds) < 0.000001f)
        return 0.0f;
    return getTimeInPeriod(periodSeconds) / periodSeconds;
}

float getTimeInWholePeriod(unsigned periodSeconds)
{
    if (periodSeconds == 0)
        return 0.0f;
    return timeInPeriodMilliseconds(static_cast<int64_t>(periodSeconds) * 1000);
}

} // namespace Qx
