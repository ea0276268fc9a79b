/*
 * Reads time through one atomic function pointer, so the source can be swapped while other threads
 * read; the default source chooses between wall clock and virtual clock on each call.
 */
#include "clock/QxClock.h"

#include "platform/runtime/VirtualClock.h"

#include <atomic>
#include <sys/time.h>

namespace {
std::atomic<QxClock::Source> gSource{&QxClock::platformClock};
}

QxClock::Time QxClock::now()
{
    return gSource.load()();
}

void QxClock::setSource(Source source)
{
    gSource = source ? source : &QxClock::platformClock;
}

QxClock::Source QxClock::getSource()
{
    return gSource.load();
}

QxClock::Time QxClock::wallClock()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return Time{now.tv_sec, now.tv_usec};
}

QxClock::Time QxClock::platformClock()
{
    if (!platform::VirtualClock::isActive())
        return wallClock();
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
        platform::VirtualClock::wallNow().time_since_epoch());
    // Splits the count: 2500000 microseconds become 2 seconds and 500000 microseconds.
    return Time{sinceEpoch.count() / 1000000, sinceEpoch.count() % 1000000};
}
