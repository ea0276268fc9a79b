#pragma once

#include <chrono>

namespace platform {

// Time that moves only when told, for deterministic tests: while a VirtualClock object lives, the run
// loops' timers (RunLoop::now) and the engine's clock (QxClock's default source) read virtual time, which
// starts at the real clocks' readings when the object is made (the wall reading moved on to the next
// whole thousand seconds) and moves forward only by advance(). One
// virtual clock at a time per process; a second one made while the first lives installs nothing.
//
// The readings may come from any thread; advancing is meant for the thread that drives the loop
// (RunLoop::advance), so that timers run in the order their times are reached.
class VirtualClock
{
public:
    using SteadyClock = std::chrono::steady_clock;
    using WallClock = std::chrono::system_clock;

    VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;
    // Real time again, for both readings.
    ~VirtualClock();

    // Whether this object installed the virtual time (false for a second one).
    bool isInstalled() const { return mInstalled; }

    static bool isActive();
    // The steady reading: virtual while a clock is installed, else the steady clock.
    static SteadyClock::time_point steadyNow();
    // The wall reading (since the epoch): virtual while a clock is installed, else the system clock.
    static WallClock::time_point wallNow();
    // Loading in lockstep with the frames, for a host that drives the clock and wants the same pictures on
    // every run: the engine's frames hold its load threads and take in everything loaded before them, and
    // the host waits for the loading between frames (RunLoop::setBackgroundWork). Without it loading runs
    // beside the frames as on real time, which a test that only moves time cannot starve. Only while a
    // clock is installed; the clock's going resets it.
    static void setLockstepLoading(bool lockstep);
    static bool isLockstepLoading();
    // While a clock is installed: the wall reading it started at, and how far its steady reading has moved
    // since (steps of the wall reading alone not counted). Zero values without one.
    static WallClock::time_point wallStart();
    static SteadyClock::duration elapsed();
    // Moves virtual time forward by `step`; nothing runs. Ignored without a virtual clock or for a step
    // that is not positive.
    static void advance(SteadyClock::duration step);
    // Moves virtual time forward to `time` when that lies ahead; earlier times are ignored.
    static void advanceTo(SteadyClock::time_point time);
    // Moves the wall reading alone by `step`, either way, as a clock set by hand or by time synchronisation does;
    // the steady reading, and with it every timer, stays. Ignored without a virtual clock.
    static void stepWall(WallClock::duration step);

private:
    bool mInstalled = false;
};

} // namespace platform
