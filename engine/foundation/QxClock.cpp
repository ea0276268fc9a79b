/*
 * Gives the current time through a replaceable source held in an atomic pointer; setting a null
 * source restores the system's wall clock.
 */
#include "foundation/QxClock.h"

#include <atomic>
#include <sys/time.h>

namespace {
std::atomic<QxClock::Source> gSource{&QxClock::wallClock};
}

QxClock::Time QxClock::now()
{
    return gSource.load()();
}

void QxClock::setSource(Source source)
{
    gSource = source ? source : &QxClock::wallClock;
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
