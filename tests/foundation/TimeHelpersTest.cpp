/*
 * Checks the time helpers against a clock the tests set by hand, and the default clock against the
 * system's. The fixture installs a source that returns msNow, so a test calls setNow() first and
 * then reads a helper. The source is global state: TearDown() removes it again, which the
 * wall-clock test needs when it runs later in the same process.
 */
#include "clock/QxClock.h"
#include "clock/QxTimeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sys/time.h>

namespace {

// Drives every engine clock from a settable time.
class InjectedClock : public ::testing::Test
{
protected:
    // Static, so that the source lambda can read it without capturing anything.
    static inline QxClock::Time msNow;

    void SetUp() override
    {
        QxClock::setSource([] { return msNow; });
    }
    void TearDown() override { QxClock::setSource(nullptr); }

    static void setNow(int64_t seconds, int64_t microseconds) { msNow = QxClock::Time{seconds, microseconds}; }
};

} // namespace

TEST_F(InjectedClock, ElapsedSecondsAndMicrosecondsFollowTheSource)
{
    setNow(100, 900000);
    // Takes the reference point for the elapsed time, so it must run between the two setNow()
    // calls. From 100.9 s to 103.1 s is 2.2 s, although the microsecond part went down.
    qxGetTimeOfDay();
    setNow(103, 100000);
    EXPECT_DOUBLE_EQ(Qx::getElapsedSeconds(), 2.2);
    EXPECT_EQ(Qx::getTimeMicroseconds(), 103100000u);
}

TEST_F(InjectedClock, PeriodHelpersReadAMillisecondClockThatWrapsEvery1000Seconds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum Helper
    {
        eTimeInPeriod,
        ePhaseInPeriod,
        eTimeInWholePeriod
    };
    struct Case
    {
        int64_t seconds;
        int64_t microseconds;
        Helper helper;
        float period;
        float expected;
    };
    // 1234.567890 s reads as 234567 ms of the window.
    const Case cases[] = {
        {1234, 567890, eTimeInPeriod, 2.0f, 0.567f},
        {1234, 567890, eTimeInPeriod, 0.0f, 0.567f},    // a zero period counts as one second
        {1234, 567890, eTimeInPeriod, 0.0004f, 0.567f}, // truncates to 0 ms
        {1234, 567890, eTimeInPeriod, nan, 0.567f},
        {1234, 567890, eTimeInPeriod, -2.0f, 0.567f},
        {1234, 567890, eTimeInPeriod, 1e30f, 234.567f}, // longer than the window
        {1234, 567890, ePhaseInPeriod, 2.0f, 0.2835f},
        {1234, 567890, ePhaseInPeriod, -2.0f, -0.2835f},
        {1234, 567890, ePhaseInPeriod, 0.0f, 0.0f},
        {1234, 567890, ePhaseInPeriod, 1e-7f, 0.0f},
        {1234, 567890, eTimeInWholePeriod, 7.0f, 3.567f},
        {1234, 567890, eTimeInWholePeriod, 0.0f, 0.0f},
        // 536870912000 ms wraps to 0 in 32 bits.
        {1234, 567890, eTimeInWholePeriod, 536870912.0f, 234.567f},
        {999, 999999, eTimeInWholePeriod, 7.0f, 5.999f},
        {1000, 0, eTimeInWholePeriod, 7.0f, 0.0f}, // the window wrapped: not 1000 mod 7 = 6
        {1006, 0, eTimeInPeriod, 7.0f, 6.0f},
    };
    for (const Case& c : cases) {
        setNow(c.seconds, c.microseconds);
        float result = 0.0f;
        switch (c.helper) {
        case eTimeInPeriod:
            result = Qx::getTimeInPeriod(c.period);
            // The helpers compared here must agree exactly, not just within the tolerance below.
            EXPECT_EQ(Qx::getCycleSeconds(c.period), result);
            break;
        case ePhaseInPeriod:
            result = Qx::getPhaseInPeriod(c.period);
            EXPECT_EQ(Qx::getCyclePhase(c.period), result);
            EXPECT_EQ(Qx::getPeriodPhase(c.period), result);
            break;
        case eTimeInWholePeriod:
            result = Qx::getTimeInWholePeriod(static_cast<unsigned>(c.period));
            break;
        }
        // The tolerance is relative for values above 1 and absolute below, as a float near 234.567
        // is coarser than one near 0.5.
        EXPECT_NEAR(result, c.expected, 1e-5f * std::fmax(1.0f, std::fabs(c.expected)))
            << "helper " << c.helper << " period " << c.period << " at " << c.seconds << "." << c.microseconds;
    }
}

TEST(TimeHelpers, ConversionsBetweenSecondsAndMicroseconds)
{
    EXPECT_EQ(Qx::microsecondsToSeconds(1500000), 1.5f);
    struct Case
    {
        float seconds;
        uint64_t expected;
    };
    // Negative and NaN inputs give 0 and infinity gives the largest value. A plain cast of these
    // to an unsigned integer would be undefined in C++.
    const Case cases[] = {
        {0.25f, 250000},
        {3.0f, 3000000},
        {-1.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<uint64_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Qx::secondsToMicroseconds(c.seconds), c.expected) << c.seconds;
}

TEST(TimeHelpers, DefaultSourceIsTheWallClock)
{
    timeval now{};
    // Read before the engine's clock, so the engine's time cannot be the earlier one unless the
    // system time is set back. Up to a second may pass between the two readings.
    gettimeofday(&now, nullptr);
    const uint64_t wall = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
    const uint64_t engine = Qx::getTimeMicroseconds();
    EXPECT_GE(engine, wall);
    EXPECT_LT(engine - wall, 1000000u);
}
