/*
 * Plays an engine animation against a hand-driven clock and checks when its end alarm is
 * scheduled, when it comes due and what state the run is left in. A start call works out start and
 * end times and hands an alarm to the manager; moving the clock alone changes what evaluate
 * returns, while the run is finished only when the manager's update finds the alarm overdue. The
 * later tests cover the handle side, where a binding links a camera animation to the engine one,
 * and the reading of an animation from an archive tree. The clock source and its time are global,
 * so the fixture sets both before a test and removes the source afterwards.
 */
#include "support/AnimationTestSupport.h"
#include "support/EngineArchive.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationEndAlarm.h"
#include "animation/QxAnimationManager.h"
#include "animation/QxEngineAnimation.h"
#include "camera/QxAnimation.h"
#include "camera/QxLoopModes.h"
#include "clock/QxClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using QxEngine::QxLoopModes;

namespace {

// In microseconds, like the alarm times: 1000 s on the clock.
constexpr uint64_t mscStart = 1000000000;
constexpr float mscNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float mscInfinity = std::numeric_limits<float>::infinity();

class EngineAnimationPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ManualClock::msNow = mscStart;
        QxClock::setSource(&ManualClock::read);
    }
    void TearDown() override { QxClock::setSource(nullptr); }

    static void advance(double seconds) { ManualClock::advance(seconds); }

    // Duration 2 unless said otherwise, scheduling with the test's manager.
    QxRefPtr<QxEngineAnimation> animation(int loopMode = QxLoopModes::mscNoLoop, float duration = 2.0f)
    {
        QxRefPtr<QxEngineAnimation> made = new QxEngineAnimation;
        made->setDuration(duration);
        made->setLoopMode(loopMode);
        made->setAnimationManager(&mManager);
        return made;
    }

    // Animations get this by raw pointer. As a fixture member it outlives the ones local to a test
    // body, so they can still withdraw their alarms when destroyed.
    QxAnimationManager mManager;
};

} // namespace

TEST_F(EngineAnimationPlay, RunsWithAnEndScheduleTheirAlarmWhichEndsThemAtTheirEndCursor)
{
    struct Case
    {
        const char* name;
        int loopMode;
        // A negative cursor or play time means "not given", and so does NaN in the last row, where
        // a NaN delay counts as 0.
        float delay, startCursor, endCursor, playTime;
        // Seconds after the start call; negative: no alarm.
        double alarmAfter;
        // Not read for rows without an alarm, as the loop leaves those before evaluating.
        float endValue;
    };
    // The alarm is due after the delay plus either the play time, if given, or the distance
    // between the cursors: 0.5 + 2 = 2.5 s after a delay, |0 - 1| = 1 s backwards. Looping matters
    // only while the end is open.
    const Case cases[] = {
        {"whole pass", QxLoopModes::mscNoLoop, 0, -1, -1, -1, 2.0, 2.0f},
        {"after a delay", QxLoopModes::mscNoLoop, 0.5f, -1, -1, -1, 2.5, 2.0f},
        {"from a start cursor", QxLoopModes::mscNoLoop, 0, 1, -1, -1, 1.0, 2.0f},
        {"over a play time", QxLoopModes::mscNoLoop, 0, -1, -1, 4, 4.0, 2.0f},
        {"to an end cursor", QxLoopModes::mscNoLoop, 0, 0, 0.5f, -1, 0.5, 0.5f},
        {"backwards", QxLoopModes::mscNoLoop, 0, 1, 0, -1, 1.0, 0.0f},
        // Both given: the run goes to the end cursor over the play time.
        {"to an end cursor over a play time", QxLoopModes::mscNoLoop, 0, 0, 0.5f, 2, 2.0, 0.5f},
        {"closed range in a loop", QxLoopModes::mscLoop, 0, 0, 1.5f, -1, 1.5, 1.5f},
        {"open loop never ends", QxLoopModes::mscLoop, 0, -1, -1, -1, -1.0, 0.0f},
        {"open ping-pong never ends", QxLoopModes::mscPingPong, 0, -1, -1, -1, -1.0, 0.0f},
        {"not a number takes the default", QxLoopModes::mscNoLoop, mscNaN, mscNaN, mscNaN, mscNaN, 2.0, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock::msNow = mscStart;
        QxRefPtr<QxEngineAnimation> run = animation(c.loopMode);
        run->start(c.delay, c.startCursor, c.endCursor, c.playTime);
        EXPECT_TRUE(run->isPlaying());
        EXPECT_TRUE(run->isInstalled());
        if (c.alarmAfter < 0) {
            EXPECT_TRUE(mManager.empty());
            run->stop();
            continue;
        }
        ASSERT_EQ(mManager.size(), 1u);
        ASSERT_NE(run->getEndAlarm(), nullptr);
        // Adding 0.5 rounds to the nearest microsecond before the cast truncates: 2.5 s gives
        // 1000000000 + 2500000.
        EXPECT_EQ(run->getEndAlarm()->getTime(), mscStart + uint64_t(c.alarmAfter * 1e6 + 0.5));

        // Due only once the clock has passed its time; the cursor is at the run's end by then.
        ManualClock::msNow = run->getEndAlarm()->getTime();
        mManager.update();
        EXPECT_EQ(mManager.size(), 1u);
        EXPECT_NEAR(run->evaluate(), c.endValue, 1e-5f);
        // One microsecond is the clock's step in these times, so this is the earliest moment at
        // which the alarm is overdue.
        advance(0.000001);
        mManager.update();
        EXPECT_TRUE(mManager.empty());
        EXPECT_FALSE(run->isPlaying());
        EXPECT_FALSE(run->hasEnded()) << "finishing clears the end";
        EXPECT_FALSE(run->isInstalled());
    }
}

TEST_F(EngineAnimationPlay, PauseSeekStopAndRestart)
{
    // During the delay the time before the start counts as the start: a pause there applies the start
    // cursor's values.
    QxRefPtr<QxEngineAnimation> run = animation();
    run->start(1.0f, 0.5f, -1, -1);
    advance(0.25);
    // The start is still 0.75 s ahead here; without the clamp the cursor would come out below 0.5.
    EXPECT_FLOAT_EQ(run->evaluate(), 0.5f);
    run->pause();
    EXPECT_FALSE(run->isPlaying());
    EXPECT_FALSE(run->isInstalled());
    EXPECT_TRUE(mManager.empty());

    // Seeking clamps to the animation and leaves a stopped animation stopped and detached.
    struct Seek
    {
        float to, cursor;
    };
    for (const Seek& s : {Seek{5.0f, 2.0f}, Seek{-1.0f, 0.0f}, Seek{0.75f, 0.75f}, Seek{mscNaN, 0.0f}}) {
        run->seek(s.to);
        EXPECT_FLOAT_EQ(run->getCursor(), s.cursor) << s.to;
        EXPECT_FALSE(run->isPlaying());
        EXPECT_FALSE(run->isInstalled());
    }

    // A restart replaces the alarm: the earlier one never fires.
    run->start(0.0f, 0.0f, -1, -1);
    // Holding a reference keeps the replaced alarm alive, so its state can be read below and the
    // new alarm cannot reuse its address and make the comparison fail by chance.
    QxRefPtr<QxAnimationEndAlarm> first(run->getEndAlarm());
    advance(1.0);
    run->start(0.0f, 0.0f, -1, -1);
    EXPECT_NE(run->getEndAlarm(), first.get());
    EXPECT_FALSE(first->isScheduled());
    EXPECT_EQ(mManager.size(), 1u);
    // The clock is now 2.5 s past the first start, whose end was at 2 s, but only 1.5 s into the
    // second run.
    advance(1.5);
    mManager.update();
    EXPECT_TRUE(run->isPlaying()) << "the first run's end has passed, the second's not";

    // Stop during a delay: back at 0, and the next run plays from there.
    run->stop();
    run->start(1.0f, -1, -1, -1);
    run->stop();
    EXPECT_FLOAT_EQ(run->getCursor(), 0.0f);
    EXPECT_TRUE(mManager.empty());
    run->start(0.0f, -1, -1, -1);
    advance(0.5);
    EXPECT_FLOAT_EQ(run->evaluate(), 0.5f);

    // Once a pass has ended at the duration a default restart ends at once; after a stop it plays again.
    advance(2.0);
    // 2.5 s into a pass of 2 s, so the cursor is held at the duration. The manager is not updated,
    // so the run has not been finished by its alarm.
    EXPECT_FLOAT_EQ(run->evaluate(), 2.0f);
    // With no start cursor given, the run continues from the current cursor, 2, which leaves
    // nothing to play.
    run->start(0.0f, -1, -1, -1);
    advance(0.1);
    EXPECT_FLOAT_EQ(run->evaluate(), 2.0f);
    // Still set because no update has run the alarm since; finishing would clear it.
    EXPECT_TRUE(run->hasEnded());
    run->stop();
    run->start(0.0f, -1, -1, -1);
    advance(0.1);
    EXPECT_NEAR(run->evaluate(), 0.1f, 1e-5f);
}

TEST_F(EngineAnimationPlay, ADestroyedAnimationLeavesNoAlarm)
{
    QxRefPtr<QxEngineAnimation> run = animation();
    run->start(0.0f, -1, -1, -1);
    QxRefPtr<QxAnimationEndAlarm> alarm(run->getEndAlarm());
    ASSERT_EQ(mManager.size(), 1u);
    // Drops the last reference. This works only as long as neither the alarm nor the manager owns
    // the animation; otherwise it would live on and its alarm would stay scheduled.
    run = nullptr;
    EXPECT_TRUE(mManager.empty());
    EXPECT_FALSE(alarm->isScheduled());
}

TEST_F(EngineAnimationPlay, DurationsMustBePositiveAndTimesSaturate)
{
    QxRefPtr<QxEngineAnimation> run = animation();
    for (float refused : {0.0f, -1.0f, mscNaN, mscInfinity, -mscInfinity}) {
        EXPECT_FALSE(run->setDuration(refused)) << refused;
        EXPECT_EQ(run->getDuration(), 2.0f);
    }

    // A huge duration or delay ends the run at the end of the clock, never before its start.
    struct Case
    {
        const char* name;
        float duration, delay;
        int loopMode;
    };
    // 1e30 s is 1e36 microseconds, far above the 64-bit limit of about 1.8e19, so the sums have to
    // be capped before conversion. A wrapped value would show up as an end before the start.
    for (const Case& c : {Case{"huge duration", 1e30f, 0.0f, QxLoopModes::mscNoLoop},
                          Case{"huge duration in ping-pong", 1e30f, 0.0f, QxLoopModes::mscPingPong},
                          Case{"huge delay", 2.0f, 1e30f, QxLoopModes::mscNoLoop}}) {
        SCOPED_TRACE(c.name);
        ManualClock::msNow = mscStart;
        QxRefPtr<QxEngineAnimation> huge = animation(c.loopMode, c.duration);
        huge->start(c.delay, -1, -1, -1);
        EXPECT_GE(huge->getStartTime(), mscStart);
        EXPECT_GE(huge->getEndTime(), huge->getStartTime());
        advance(10.0);
        // With the huge delay the start is still ahead after 10 s, so the cursor checks apply to
        // the huge durations only.
        if (huge->getStartTime() < ManualClock::msNow) {
            const float cursor = huge->evaluate();
            EXPECT_TRUE(std::isfinite(cursor));
            EXPECT_GE(cursor, 0.0f);
            EXPECT_TRUE(huge->isPlaying());
        }
        mManager.update();
        EXPECT_TRUE(huge->isPlaying()) << "its alarm is not due";
    }
}

TEST(AnimationBinding, OnlyItsOwnRegistrationIsClearedWhenItGoes)
{
    QxRefPtr<QxEngineAnimation> animation = new QxEngineAnimation;
    QxEngine::QxRefPtr<QxEngine::QxAnimation> older(new QxEngine::QxAnimation());
    older->setBinding(new QxAnimationBinding(animation.get(), older.get(), nullptr));
    QxEngine::QxRefPtr<QxEngine::QxAnimation> newer(new QxEngine::QxAnimation());
    // Takes the older binding's place on the animation, although the older handle still holds its
    // own.
    newer->setBinding(new QxAnimationBinding(animation.get(), newer.get(), nullptr));
    ASSERT_EQ(animation->getBinding(), newer->getBinding());

    // The older binding goes with its handle and must leave the newer registration alone.
    older = nullptr;
    EXPECT_EQ(animation->getBinding(), newer->getBinding());
    // Finds the registered handle instead of making a second one. The returned reference ends with
    // this statement, so the next assignment does release the last one.
    EXPECT_EQ(QxAnimationBinding::getAnimation(animation.get(), nullptr).get(), newer.get());
    newer = nullptr;
    EXPECT_EQ(animation->getBinding(), nullptr);
}

TEST_F(EngineAnimationPlay, HandlesActOnlyWhenBound)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimation> unbound(new QxEngine::QxAnimation());
    unbound->start(0.0f, -1, -1, -1);
    unbound->seek(1.0f);
    // Without a binding, start and seek have no effect, and -1 stands for "no value".
    EXPECT_EQ(unbound->getCursor(), -1.0f);
    EXPECT_EQ(unbound->getDuration(), -1.0f);
    EXPECT_FALSE(unbound->isPlaying());

    QxRefPtr<QxEngineAnimation> run = animation();
    QxEngine::QxRefPtr<QxEngine::QxAnimation> handle(new QxEngine::QxAnimation());
    handle->setBinding(new QxAnimationBinding(run.get(), handle.get(), nullptr));
    handle->start(2.0f, -1, -1, -1);
    // The handle differs from the engine animation here, which reports playing from the start call
    // on, delay included.
    EXPECT_FALSE(handle->isPlaying()) << "waiting out its delay";
    advance(2.1);
    EXPECT_TRUE(handle->isPlaying());
    handle->seek(1.5f);
    EXPECT_FLOAT_EQ(handle->getCursor(), 1.5f);
    handle->pause();
    EXPECT_FALSE(handle->isPlaying());
    handle->stop();
    EXPECT_EQ(handle->getCursor(), 0.0f);
}

TEST(EngineAnimationArchive, ALengthThatIsNotAPositiveNumberFailsTheRead)
{
    EngineArchive archive;
    struct Case
    {
        float duration;
        bool reads;
    };
    // The refused lengths are the same kinds that setDuration turns down, but here they fail the
    // whole object instead of keeping an earlier value.
    for (const Case& c : {Case{1.5f, true}, Case{0.0f, false}, Case{-2.0f, false}, Case{mscNaN, false},
                          Case{mscInfinity, false}}) {
        QxRefPtr<QxArchiveObjectNode> tree = archive.node("QxEngineAnimation");
        ASSERT_TRUE(tree);
        tree->addValue("name", std::string("bob"));
        tree->addValue("duration", c.duration);
        tree->addValue("loop", int32_t(0));
        tree->addValue("nbChannels", int32_t(0));
        QxRefPtr<QxObject> read = archive.fromTree(tree.get());
        EXPECT_EQ(read != nullptr, c.reads) << c.duration;
        // The expectation above does not stop the test on a mismatch, so the pointer is checked
        // before use.
        if (read) {
            EXPECT_EQ(static_cast<QxEngineAnimation*>(read.get())->getDuration(), c.duration);
            EXPECT_EQ(static_cast<QxEngineAnimation*>(read.get())->getTagMap(), &archive.mTags);
        }
    }
}
