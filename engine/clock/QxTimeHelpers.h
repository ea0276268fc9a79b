#pragma once

#include <cstdint>

// The engine's clocks. All of them read QxClock, so an installed time source drives them all.

// Records the clock's current reading as the engine's start time; called once by the global initialisation,
// before other threads run.
void qxGetTimeOfDay();

namespace Qx {

// Seconds since the start time recorded by qxGetTimeOfDay() (since the clock's epoch before that).
double getElapsedSeconds();
// The clock's current reading in microseconds.
uint64_t getTimeMicroseconds();
// Computed in single precision and truncated; negative and NaN give 0, values beyond the range its maximum.
uint64_t secondsToMicroseconds(float seconds);
float microsecondsToSeconds(uint64_t microseconds);

// For blinking and pulsing effects. These read the clock as whole milliseconds of a window that wraps every
// 1000 seconds, so a period does not run on smoothly across a wrap unless it divides 1000 seconds.
//
// Seconds elapsed in the current period. A period that truncates to 0 ms, or is not a number, counts as one
// second. A negative period gives the same time as its magnitude.
float getTimeInPeriod(float periodSeconds);
// getTimeInPeriod() divided by the period: from 0 up to 1 for a positive period, down to -1 for a negative
// one; 0 when the period's magnitude is below 0.000001.
float getPhaseInPeriod(float periodSeconds);
// getTimeInPeriod() for a whole number of seconds; 0 for a period of 0.
float getTimeInWholePeriod(unsigned periodSeconds);

// Other parts of the engine use these names for the same functions.
inline float getCycleSeconds(float periodSeconds)
{
    return getTimeInPeriod(periodSeconds);
}
inline float getCyclePhase(float periodSeconds)
{
    return getPhaseInPeriod(periodSeconds);
}
inline float getPeriodPhase(float periodSeconds)
{
    return getPhaseInPeriod(periodSeconds);
}

} // namespace Qx
