/*
 * Keeps a process-wide table of one limit set per request kind and copies the matching row onto an
 * outgoing request. The table starts from the defaults on first use, and one mutex covers its
 * reads and writes. Callers receive copies, so a later set or reset does not touch a request that
 * was already filled in.
 */
#include "sdk/utilities/ZQRHttpLimits.h"

#include "platform/network/HttpTransport.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// Hold this while using the reference that current() returns.
std::mutex gMutex;

std::array<ZQRHttpLimits::Limit, ZQRHttpLimits::eKindCount> defaults()
{
    // The speed fields keep the initialisers of Limit.
    std::array<ZQRHttpLimits::Limit, ZQRHttpLimits::eKindCount> limits;
    limits[ZQRHttpLimits::eDescriptor].mDeadlineSeconds = 60;
    limits[ZQRHttpLimits::eArchive].mDeadlineSeconds = 60 * 60;
    limits[ZQRHttpLimits::eCustomData].mDeadlineSeconds = 10 * 60;
    limits[ZQRHttpLimits::ePicture].mDeadlineSeconds = 2 * 60;
    return limits;
}

std::array<ZQRHttpLimits::Limit, ZQRHttpLimits::eKindCount>& current()
{
    static std::array<ZQRHttpLimits::Limit, ZQRHttpLimits::eKindCount> limits = defaults();
    return limits;
}

bool valid(ZQRHttpLimits::Kind kind)
{
    return kind >= 0 && kind < ZQRHttpLimits::eKindCount;
}

} // namespace

ZQRHttpLimits::Limit ZQRHttpLimits::getDefault(Kind kind)
{
    return valid(kind) ? defaults()[kind] : Limit();
}

ZQRHttpLimits::Limit ZQRHttpLimits::get(Kind kind)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return valid(kind) ? current()[kind] : Limit();
}

void ZQRHttpLimits::set(Kind kind, const Limit& limit)
{
    if (!valid(kind))
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    Limit& stored = current()[kind];
    // A stored value is never below 1: 0 or -5 becomes 1.
    stored.mDeadlineSeconds = std::max(limit.mDeadlineSeconds, 1L);
    stored.mLowSpeedBytesPerSecond = std::max(limit.mLowSpeedBytesPerSecond, 1L);
    stored.mLowSpeedSeconds = std::max(limit.mLowSpeedSeconds, 1L);
}

void ZQRHttpLimits::reset()
{
    std::lock_guard<std::mutex> lock(gMutex);
    current() = defaults();
}

void ZQRHttpLimits::apply(Kind kind, platform::HttpRequest& request)
{
    // One locked copy, so the three values belong together even if set runs meanwhile.
    const Limit limit = get(kind);
    request.mDeadlineSeconds = limit.mDeadlineSeconds;
    request.mLowSpeedBytesPerSecond = limit.mLowSpeedBytesPerSecond;
    request.mLowSpeedSeconds = limit.mLowSpeedSeconds;
}
