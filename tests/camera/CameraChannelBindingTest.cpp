/*
 * Tests how keyframe containers turn a time into a value, how an engine animation turns clock time
 * into a cursor, and how a camera binding carries the channel values at that cursor into a camera
 * state. The keyframe test passes explicit times and needs no clock. The others share a fixture
 * that feeds QxClock from a manually advanced time, so elapsed time is under the test's control
 * and nothing sleeps. Their pattern is to build an animation, start it, advance the clock and then
 * evaluate or apply.
 */
#include "animation/QxAnimationChannel.h"
#include "animation/QxEngineAnimation.h"
#include "camera/QxCameraChannelBinding.h"
#include "camera/QxLoopModes.h"
#include "cameramodifiers/QxCameraState.h"
#include "clock/QxClock.h"
#include "keyframes/QxFloatCubicBezierKeyframeContainer.h"
#include "keyframes/QxFloatKeyframeContainer.h"
#include "keyframes/QxQuatKeyframeContainer.h"
#include "keyframes/QxVec3KeyframeContainer.h"
#include "support/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Replaces the time source of QxClock for the length of one test. The source and the manual time
// are both static, so they are set afresh before a test instead of coming with a new object.
class AnimationClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ManualClock::msNow = 1000000000;
        QxClock::setSource(&ManualClock::read);
    }
    // The source is set on the class, so without this ManualClock::read would stay installed for
    // tests that run later in the process.
    void TearDown() override { QxClock::setSource(nullptr); }

    static void advance(double seconds) { ManualClock::advance(seconds); }
};

} // namespace

TEST(KeyframeEvaluation, FindsTheSegmentOfTheTimeAndInterpolatesPerValueType)
{
    // Inside a segment the value is linear in time: 0.5 lies half way from 10 to 20 and gives 15,
    // 1.5 half way from 99 to 40 and gives 69.5. Before the first keyframe and after the last the
    // value is held, not extrapolated.
    QxRefPtr<QxFloatKeyframeContainer> floats =
        keyframes<QxFloatKeyframeContainer, float>({{0.0f, 10.0f}, {1.0f, 20.0f}, {1.0f, 99.0f}, {2.0f, 40.0f}});
    struct Case
    {
        float time;
        float expected;
    };
    // Two keyframes at 1: the walk passes both, so the second starts the segment to 2.
    const Case cases[] = {{-1.0f, 10.0f}, {0.0f, 10.0f}, {0.5f, 15.0f}, {1.0f, 99.0f},
                          {1.5f, 69.5f},  {2.0f, 40.0f}, {7.0f, 40.0f}};
    for (const Case& c : cases) {
        const QxAnimationValue value = floats->evaluate(c.time);
        EXPECT_EQ(value.mKind, QxAnimationValue::eFloat);
        EXPECT_FLOAT_EQ(value.mWords[0], c.expected) << "at " << c.time;
    }

    // Times out of order still end the walk; empty references are skipped; nothing to give is eNone.
    QxRefPtr<QxFloatKeyframeContainer> unordered =
        keyframes<QxFloatKeyframeContainer, float>({{0.0f, 0.0f}, {3.0f, 30.0f}, {1.0f, 10.0f}, {4.0f, 40.0f}});
    unordered->append(nullptr);
    // At time 2 the walk stops at the keyframe of time 3, the first one later than 2, and does not
    // reach the one at 1. The segment is 0 to 3, so the value is 30 * 2 / 3 = 20.
    EXPECT_FLOAT_EQ(unordered->evaluate(2.0f).mWords[0], 20.0f);
    EXPECT_EQ(QxFloatKeyframeContainer().evaluate(1.0f).mKind, QxAnimationValue::eNone);

    // Quaternions go along the shorter arc: -q is the same rotation as q.
    const QxQuatf q = turnAboutZ(0.5f);
    QxRefPtr<QxQuatKeyframeContainer> turns =
        keyframes<QxQuatKeyframeContainer, QxQuatf>({{0.0f, q}, {1.0f, QxQuatf(-q[0], -q[1], -q[2], -q[3])}});
    const QxAnimationValue between = turns->evaluate(0.5f);
    EXPECT_EQ(between.mKind, QxAnimationValue::eQuat);
    // Blending the components as stored would give zero at the midpoint, since q and -q cancel.
    // With the sign of the end flipped both ends are q, and so is the result.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(between.mWords[i], q[i], 1e-6f);

    // A cubic Bezier segment takes both control values from its first keyframe.
    QxRefPtr<QxFloatCubicBezierKeyframeContainer> curve = new QxFloatCubicBezierKeyframeContainer;
    for (float time : {0.0f, 1.0f}) {
        auto* keyframe = new QxFloatCubicBezierKeyframe;
        keyframe->setTime(time);
        keyframe->getBezier().setValue(time);
        curve->append(keyframe);
    }
    EXPECT_FLOAT_EQ(curve->evaluate(0.5f).mWords[0], 0.125f);
    // At 0.5 each control weighs 0.375 and the end value 0.125. Unset controls count as 0, hence
    // the 0.125 above; with one and two thirds the sum is 0.375 * 1 + 0.125 = 0.5, a straight
    // line.
    curve->getKeyframes().front()->getBezier().setIn(1.0f / 3.0f);
    curve->getKeyframes().front()->getBezier().setOut(2.0f / 3.0f);
    EXPECT_FLOAT_EQ(curve->evaluate(0.5f).mWords[0], 0.5f);
}

TEST_F(AnimationClock, RunsMoveTheCursorAsTheirArgumentsAndLoopModeSay)
{
    struct Case
    {
        const char* name;
        int loopMode;
        // In the rows, -1 means the argument is not given. With a start cursor of 1 alone the
        // cursor gains 0.5 in 0.25 s, twice clock speed; with an end cursor as well it moves one
        // unit per second, in either direction. A play time stretches the same distance, so 0 to
        // 0.5 over 2 s stands at 0.25 after 1 s.
        float startCursor, endCursor, playTime;
        double elapsed;
        float cursor;
        bool playing;
    };
    // Duration 2 throughout.
    const Case cases[] = {
        {"whole pass, half way", QxEngine::QxLoopModes::mscNoLoop, -1, -1, -1, 1.0, 1.0f, true},
        {"whole pass, after its end", QxEngine::QxLoopModes::mscNoLoop, -1, -1, -1, 2.5, 2.0f, false},
        {"from 1: twice as fast", QxEngine::QxLoopModes::mscNoLoop, 1, -1, -1, 0.25, 1.5f, true},
        {"from 1: past the duration", QxEngine::QxLoopModes::mscNoLoop, 1, -1, -1, 0.75, 2.0f, false},
        {"to an end cursor", QxEngine::QxLoopModes::mscNoLoop, 0, 0.5f, -1, 0.25, 0.25f, true},
        {"ends at its end cursor", QxEngine::QxLoopModes::mscNoLoop, 0, 0.5f, -1, 0.6, 0.5f, false},
        {"backwards", QxEngine::QxLoopModes::mscNoLoop, 1, 0, -1, 0.25, 0.75f, true},
        {"to an end cursor over a play time", QxEngine::QxLoopModes::mscNoLoop, 0, 0.5f, 2, 1.0, 0.25f, true},
        {"ends at its end cursor after the play time", QxEngine::QxLoopModes::mscNoLoop, 0, 0.5f, 2, 2.1, 0.5f,
         false},
        {"loop wraps", QxEngine::QxLoopModes::mscLoop, -1, -1, -1, 2.5, 0.5f, true},
        {"ping-pong comes back", QxEngine::QxLoopModes::mscPingPong, -1, -1, -1, 2.5, 1.5f, true},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxEngineAnimation> animation = new QxEngineAnimation;
        animation->setDuration(2.0f);
        animation->setLoopMode(c.loopMode);
        animation->start(0.0f, c.startCursor, c.endCursor, c.playTime);
        advance(c.elapsed);
        // The loop modes fold 2.5 s back into the duration of 2: a loop gives 2.5 - 2 = 0.5, a
        // ping-pong run is on its way back at 2 - 0.5 = 1.5. Both are still playing.
        EXPECT_NEAR(animation->evaluate(), c.cursor, 1e-5f) << c.name;
        EXPECT_EQ(animation->isPlaying(), c.playing) << c.name;
        EXPECT_EQ(animation->hasEnded(), !c.playing) << c.name;
    }
}

TEST_F(AnimationClock, AZeroDurationLoopDoesNotDivideByZero)
{
    for (int mode : {QxEngine::QxLoopModes::mscLoop, QxEngine::QxLoopModes::mscPingPong}) {
        QxRefPtr<QxEngineAnimation> animation = new QxEngineAnimation;
        // The duration is left at its default, zero, so folding the elapsed time into it would
        // divide by zero and could yield NaN. The cursor has to stay at 0 while the run keeps
        // playing.
        animation->setLoopMode(mode);
        animation->start(0.0f, -1.0f, -1.0f, -1.0f);
        advance(1.0);
        EXPECT_EQ(animation->evaluate(), 0.0f);
        EXPECT_TRUE(animation->isPlaying());
    }
}

TEST_F(AnimationClock, BindingWritesTheChannelsThatArePresentWhileTheRunPlays)
{
    enum Channel
    {
        ePosition = 1,
        eOrientation = 2,
        eFov = 4
    };
    struct Case
    {
        int channels;
        double elapsed;
        bool applied;
    };
    // Duration 2, one pass without loop; a run with an evaluation after its end still writes the end
    // values and ends.
    const Case cases[] = {
        {ePosition | eOrientation | eFov, 1.0, true},
        {ePosition, 1.0, true},
        {eOrientation, 1.0, true},
        {eFov, 1.0, true},
        {0, 1.0, false},
        {ePosition | eOrientation | eFov, 5.0, true},
        {eFov, 5.0, true},
    };
    const QxVec3f start(0.0f, 0.0f, 10.0f), end(20.0f, 0.0f, 10.0f);
    for (const Case& c : cases) {
        QxRefPtr<QxEngineAnimation> animation = new QxEngineAnimation;
        animation->setDuration(2.0f);
        if (c.channels & ePosition)
            animation->addChannel("", "position",
                                  keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, start}, {2, end}}));
        if (c.channels & eOrientation)
            animation->addChannel(
                "", "orientation",
                keyframes<QxQuatKeyframeContainer, QxQuatf>({{0, turnAboutZ(0)}, {2, turnAboutZ(1)}}));
        if (c.channels & eFov)
            animation->addChannel("", "fov", keyframes<QxFloatKeyframeContainer, float>({{0, 40.0f}, {2, 60.0f}}));
        // Channels of other nodes or targets are not the camera's.
        animation->addChannel("door", "position", keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, end}}));
        animation->addChannel("", "scale", keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, end}}));

        QxCameraChannelBinding binding;
        binding.bind(animation.get());
        animation->start(0.0f, -1.0f, -1.0f, -1.0f);
        advance(c.elapsed);
        QxCameraState state;
        state.mPosition = QxVec3f(-1.0f, -1.0f, -1.0f);
        // Share of the run that has passed, held at 1 after the end. After 1 s it is 0.5, which
        // gives position (10, 0, 10) and a field of view of 50; after 5 s it is 1 and the end
        // values are due.
        const float u = c.elapsed >= 2.0 ? 1.0f : float(c.elapsed) / 2.0f;

        SCOPED_TRACE(::testing::Message() << "channels " << c.channels << " after " << c.elapsed << " s");
        // The result says whether the binding had a channel to deliver, not whether the state
        // changed: with the field of view alone it is true while both flags of the state stay
        // clear.
        EXPECT_EQ(binding.apply(state), c.applied);
        EXPECT_EQ(state.mPositionChanged, (c.channels & ePosition) != 0);
        EXPECT_EQ(state.mPosition,
                  (c.channels & ePosition) ? start + (end - start) * u : QxVec3f(-1.0f, -1.0f, -1.0f));
        EXPECT_EQ(state.mOrientationChanged, (c.channels & eOrientation) != 0);
        if (c.channels & eOrientation) {
            EXPECT_NEAR(state.mOrientation[2], turnAboutZ(u)[2], 1e-5f);
        }
        EXPECT_FLOAT_EQ(binding.getFov(), (c.channels & eFov) ? 40.0f + 20.0f * u : 0.0f);
        EXPECT_EQ(animation->hasEnded(), c.elapsed >= 2.0);
    }
}

TEST_F(AnimationClock, BindingLeavesTheCameraAloneUntilTheRunHasStartedAndAfterItStopped)
{
    QxRefPtr<QxEngineAnimation> animation = new QxEngineAnimation;
    animation->setDuration(1.0f);
    animation->addChannel("", "position", keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(1, 2, 3)}}));
    QxCameraChannelBinding binding;
    QxCameraState state;
    EXPECT_FALSE(binding.apply(state)) << "nothing bound";

    binding.bind(animation.get());
    EXPECT_FALSE(binding.apply(state)) << "never started";
    animation->start(0.5f, -1.0f, -1.0f, -1.0f);
    EXPECT_FALSE(binding.apply(state)) << "waiting for its start time";
    advance(0.5);
    // Exactly at the start time nothing is written yet. The first write needs some time to have
    // passed, here 0.1 s.
    EXPECT_FALSE(binding.apply(state)) << "at its start time";
    EXPECT_FALSE(state.mPositionChanged);
    advance(0.1);
    EXPECT_TRUE(binding.apply(state));
    EXPECT_EQ(state.mPosition, QxVec3f(1, 2, 3));

    animation->stop();
    state = QxCameraState();
    EXPECT_FALSE(binding.apply(state)) << "stopped";
    EXPECT_FALSE(state.mPositionChanged);
}

TEST_F(AnimationClock, BindingAnotherAnimationDropsTheChannelsOfThePreviousOne)
{
    QxRefPtr<QxEngineAnimation> first = new QxEngineAnimation;
    first->setDuration(1.0f);
    first->addChannel("", "position", keyframes<QxVec3KeyframeContainer, QxVec3f>({{0, QxVec3f(1, 2, 3)}}));
    first->addChannel("", "fov", keyframes<QxFloatKeyframeContainer, float>({{0, 30.0f}}));
    QxRefPtr<QxEngineAnimation> second = new QxEngineAnimation;
    second->setDuration(1.0f);
    second->addChannel("", "orientation", keyframes<QxQuatKeyframeContainer, QxQuatf>({{0, turnAboutZ(1)}}));

    QxCameraChannelBinding binding;
    binding.bind(first.get());
    // Bound without unbinding the first. Both runs are then started, so a channel left over from
    // the first would show as a position write or a field of view of 30.
    binding.bind(second.get());
    first->start(0.0f, -1.0f, -1.0f, -1.0f);
    second->start(0.0f, -1.0f, -1.0f, -1.0f);
    advance(0.5);
    QxCameraState state;
    EXPECT_TRUE(binding.apply(state));
    EXPECT_FALSE(state.mPositionChanged);
    EXPECT_TRUE(state.mOrientationChanged);
    EXPECT_EQ(binding.getFov(), 0.0f);

    // Unbinding lets the animation go.
    QxEngineAnimation* raw = second.get();
    second = nullptr;
    EXPECT_EQ(binding.getAnimation(), raw);
    binding.bind(nullptr);
    EXPECT_EQ(binding.getAnimation(), nullptr);
    EXPECT_FALSE(binding.apply(state));
}
