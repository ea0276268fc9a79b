#pragma once

#include <cstdint>

// The engine's time source. Every engine clock reading (the time helpers of QxTimeHelpers.h) goes through
// now(), so a test, or a host with a frame clock of its own, drives engine time by installing a source. The
// default source is the platform's clock: the wall clock, or the platform's virtual clock while a test has
// one installed (platform/runtime/VirtualClock.h), so that advancing a run loop moves engine animations with it.
class QxClock
{
public:
    // Seconds and microseconds (0 to 999999) since the source's epoch, as gettimeofday gives them.
    struct Time
    {
        int64_t mSeconds = 0;
        int64_t mMicroseconds = 0;
    };
    using Source = Time (*)();

    static Time now();
    // Null restores the platform's clock. Safe while other threads read the clock; each reading uses one source.
    static void setSource(Source source);
    static Source getSource();
    static Time wallClock();
    // The wall clock, or the platform's virtual clock while one is installed.
    static Time platformClock();
};
