/*
 * Spaces updates out by time alone: after one accepted at 10.0 s, 11.0 s is refused and 11.1 s
 * passes.
 */
#include "sdk/location/ZQRLocationUpdateAcceptanceFrequency.h"

#include "platform/runtime/RunLoop.h"

bool ZQRLocationUpdateAcceptanceFrequency::accept(const ZQRLocation&)
{
    const std::chrono::steady_clock::time_point now = platform::RunLoop::now();
    if (mAcceptedLocationUpdateTime && now - *mAcceptedLocationUpdateTime <= mscMinimumInterval)
        return false;
    mAcceptedLocationUpdateTime = now;
    return true;
}
