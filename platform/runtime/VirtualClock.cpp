#include "platform/runtime/VirtualClock.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>

namespace platform {

namespace {

// The bases are written before the clock is marked active and only read while it is, so the atomic flag
// orders them; the offset, in nanoseconds, is read and moved by any thread.
std::atomic<bool> gActive{false};
std::atomic<std::int64_t> gOffset{0};
// How far the wall reading was stepped apart from the steady one, in nanoseconds.
std::atomic<std::int64_t> gWallStep{0};
std::atomic<bool> gLockstep{false};
VirtualClock::SteadyClock::time_point gSteadyBase;
VirtualClock::WallClock::time_point gWallBase;
std::mutex gInstallMutex;
constexpr std::int64_t mscWallPhaseSeconds = 1000;

} // namespace

VirtualClock::VirtualClock()
{
    std::lock_guard<std::mutex> lock(gInstallMutex);
    if (gActive.load()) {
        assert(!"a virtual clock is installed already");
        return;
    }
    gSteadyBase = SteadyClock::now();
    // The wall reading starts at the next whole thousand seconds: what the engine derives from it
    // periodically (animations timed by the wall reading, cyclic ones among them) then starts at the same
    // phase on every run, instead of at whatever the real clock read. Forward, so that no reading taken
    // before the clock was installed lies ahead of it.
    const auto wall = std::chrono::ceil<std::chrono::seconds>(WallClock::now().time_since_epoch()).count();
    gWallBase = WallClock::time_point(
        std::chrono::seconds(wall + (mscWallPhaseSeconds - wall % mscWallPhaseSeconds) % mscWallPhaseSeconds));
    gOffset.store(0);
    gWallStep.store(0);
    gActive.store(true);
    mInstalled = true;
}

VirtualClock::~VirtualClock()
{
    if (!mInstalled)
        return;
    std::lock_guard<std::mutex> lock(gInstallMutex);
    gLockstep.store(false);
    gActive.store(false);
}

bool VirtualClock::isActive()
{
    return gActive.load();
}

VirtualClock::SteadyClock::time_point VirtualClock::steadyNow()
{
    if (!gActive.load())
        return SteadyClock::now();
    return gSteadyBase + std::chrono::nanoseconds(gOffset.load());
}

VirtualClock::WallClock::time_point VirtualClock::wallNow()
{
    if (!gActive.load())
        return WallClock::now();
    return gWallBase + std::chrono::duration_cast<WallClock::duration>(
                           std::chrono::nanoseconds(gOffset.load() + gWallStep.load()));
}

void VirtualClock::setLockstepLoading(bool lockstep)
{
    gLockstep.store(lockstep && gActive.load());
}

bool VirtualClock::isLockstepLoading()
{
    return gLockstep.load() && gActive.load();
}

VirtualClock::WallClock::time_point VirtualClock::wallStart()
{
    return gActive.load() ? gWallBase : WallClock::time_point();
}

VirtualClock::SteadyClock::duration VirtualClock::elapsed()
{
    if (!gActive.load())
        return SteadyClock::duration::zero();
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::nanoseconds(gOffset.load()));
}

void VirtualClock::advance(SteadyClock::duration step)
{
    if (!gActive.load() || step <= SteadyClock::duration::zero())
        return;
    gOffset.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(step).count());
}

void VirtualClock::advanceTo(SteadyClock::time_point time)
{
    if (!gActive.load())
        return;
    const std::int64_t wanted = std::chrono::duration_cast<std::chrono::nanoseconds>(time - gSteadyBase).count();
    std::int64_t current = gOffset.load();
    while (wanted > current && !gOffset.compare_exchange_weak(current, wanted)) {
    }
}

void VirtualClock::stepWall(WallClock::duration step)
{
    if (!gActive.load())
        return;
    gWallStep.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(step).count());
}

} // namespace platform
