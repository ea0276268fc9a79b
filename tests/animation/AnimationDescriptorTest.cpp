/*
 * Checks how an animation descriptor, with its duration, loop mode, callback and ordered map of
 * functor descriptors, becomes a runnable animation. The fixture puts a settable clock under the
 * engine and builds the factory on a test engine. A test fills in a descriptor, instantiates it,
 * and reaches the engine animation through the binding of the returned handle. From there it
 * compares channels with map entries, evaluates functors at chosen times, or changes the
 * descriptor afterwards to see that the animation keeps what it was made with.
 */
#include "support/TestEngine.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationCallbackRelay.h"
#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationChannels.h"
#include "animation/QxEngineAnimation.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxIAnimationCallback.h"
#include "camera/QxQuaternionInterpolationFunctorDescriptor.h"
#include "camera/QxSplineOrientationQuaternionFunctorDescriptor.h"
#include "camera/QxSplineVectorFunctorDescriptor.h"
#include "camera/QxVectorInterpolationFunctorDescriptor.h"
#include "clock/QxClock.h"
#include "functors/QxFunctor.h"
#include "functors/QxSplineOrientationQuaternionFunctor.h"
#include "functors/QxSplineVectorFunctor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace QxEngine;
// Spelled out because a QxRefPtr also exists in the global namespace, and channelKeys below needs
// that one.
template <class T> using Ref = QxEngine::QxRefPtr<T>;
using Key = std::pair<std::string, std::string>;

// The engine clock stands at 100 s plus what the test sets.
int64_t msMicroseconds = 0;
// Splits the offset into whole seconds and the microseconds left over: 1500000 gives 101 s and
// 500000 us.
QxClock::Time testNow()
{
    return QxClock::Time{100 + msMicroseconds / 1000000, msMicroseconds % 1000000};
}

class CountingCallback : public QxIAnimationCallback
{
public:
    void onFinish(Ref<QxAnimation>) override { ++mCalls; }
    int mCalls = 0;
};

// Smoothing is off, so the position moves in proportion to time and a test can work out the
// expected value by hand.
Ref<QxVectorInterpolationFunctorDescriptor> glide(double toX)
{
    Ref<QxVectorInterpolationFunctorDescriptor> d = QxVectorInterpolationFunctorDescriptor::create();
    d->mEndPosition = QxPosition(toX, 0, 0, nullptr);
    d->mSmooth = false;
    return d;
}

// A path with a right-angled bend: 10 along x, then 10 along y.
Ref<QxSplineVectorFunctorDescriptor> corner()
{
    Ref<QxSplineVectorFunctorDescriptor> d = QxSplineVectorFunctorDescriptor::create();
    d->mPositions = {QxPosition(0, 0, 0), QxPosition(10, 0, 0), QxPosition(10, 10, 0)};
    return d;
}

// Lists the channels as node and target names in the order the animation holds them, so one
// comparison checks which channels exist and how they are ordered.
std::vector<Key> channelKeys(const QxEngineAnimation& animation)
{
    std::vector<Key> keys;
    for (const ::QxRefPtr<QxAnimationChannel>& channel : animation.getChannels())
        keys.emplace_back(channel->getNodeName(), channel->getTargetName());
    return keys;
}

class AnimationDescriptorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The offset is a global shared by the tests, so one left over from an earlier test has to
        // be cleared before the clock is read.
        msMicroseconds = 0;
        // The engine below is a member and therefore already built when SetUp runs; the test clock
        // covers only what happens from here on.
        QxClock::setSource(testNow);
    }
    // Without this, testNow would stay installed for tests that run later in the same process.
    void TearDown() override { QxClock::setSource(nullptr); }

    Ref<QxAnimation> instantiate(const Ref<QxAnimationDescriptor>& descriptor)
    {
        return mFactory.instantiate(QxEngine::QxConstRefPtr<QxAnimationDescriptor>(descriptor));
    }
    // Returns a plain reference and keeps nothing alive, so a test holds on to the handle for as
    // long as it uses the animation.
    static QxEngineAnimation& engineAnimation(const Ref<QxAnimation>& handle)
    {
        return *handle->getBinding()->getEngineAnimation();
    }

    // Declared before the factory, which is given pointers to its application and engine: members
    // are built in this order and destroyed in reverse.
    TestEngine mEngine{datasetsXml({{"venue", {"ground"}}})};
    QxInstanceFactory mFactory{&mEngine.application(), &mEngine.engine()};
};

} // namespace

TEST(FunctorDescriptorMap, KeysAreUniqueAndKeepTheirFirstInsertionOrder)
{
    QxFunctorDescriptorMap map;
    Ref<QxFunctorDescriptor> first = glide(1);
    map[QxAnimationChannels::mscPositionChannel] = first;
    map.set(QxAnimationChannels::mscOrientationChannel, glide(2));
    // The same pair finds its slot; the same target on another node is another key.
    EXPECT_EQ(map[QxAnimationChannels::mscPositionChannel].get(), first.get());
    // Asking for a missing key adds an entry without a descriptor, which brings the size to 3.
    map.get(Key("door", QxAnimationChannels::mscPosition));
    ASSERT_EQ(map.size(), 3u);
    // Replaces the descriptor in the existing slot, so the position key stays first instead of
    // moving to the end.
    map.set(QxAnimationChannels::mscPositionChannel, glide(3));
    std::vector<Key> keys;
    for (const QxFunctorDescriptorMapEntry& entry : map)
        keys.emplace_back(entry.mNodeName, entry.mTargetName);
    EXPECT_EQ(keys, (std::vector<Key>{QxAnimationChannels::mscPositionChannel,
                                      QxAnimationChannels::mscOrientationChannel,
                                      Key("door", QxAnimationChannels::mscPosition)}));
    // The count was 2 while the map held the descriptor too; only the local reference is left.
    EXPECT_EQ(first->getNbReferences(), 1) << "the replaced descriptor is released";

    // A copy shares the descriptors.
    const QxFunctorDescriptorMap copy(map);
    EXPECT_EQ(copy.begin()->mFunctorDescriptor.get(), map.begin()->mFunctorDescriptor.get());

    Ref<QxAnimationDescriptor> descriptor = QxAnimationDescriptor::create();
    EXPECT_FLOAT_EQ(descriptor->mDuration, 1.0f);
    EXPECT_EQ(descriptor->mLoopMode, 0);
    EXPECT_FALSE(descriptor->mCallback);
    EXPECT_TRUE(descriptor->mFunctors.empty());
}

TEST_F(AnimationDescriptorTest, ChannelsFollowTheMapOrderAndSkipEntriesWithoutAFunctor)
{
    Ref<QxAnimationDescriptor> descriptor = QxAnimationDescriptor::create();
    descriptor->mDuration = 4.0f;
    descriptor->mLoopMode = 2;
    descriptor->mFunctors[QxAnimationChannels::mscPositionChannel] = glide(8);
    // No descriptor, and a descriptor that makes no functor (a spline without points): no channel.
    descriptor->mFunctors.get(QxAnimationChannels::mscScaleChannel);
    // The default-made spline has no points. Its key sits between position and orientation, so the
    // check below also shows that a skipped entry does not disturb the order of the others.
    descriptor->mFunctors[Key("door", "path")] = QxSplineVectorFunctorDescriptor::create();
    descriptor->mFunctors[QxAnimationChannels::mscOrientationChannel] =
        QxQuaternionInterpolationFunctorDescriptor::create();

    Ref<QxAnimation> handle = instantiate(descriptor);
    ASSERT_TRUE(handle);
    QxEngineAnimation& animation = engineAnimation(handle);
    // Four entries went into the map: position, scale, door path and orientation. The second and
    // third make no functor, which leaves two channels in their original order.
    EXPECT_EQ(channelKeys(animation), (std::vector<Key>{QxAnimationChannels::mscPositionChannel,
                                                        QxAnimationChannels::mscOrientationChannel}));
    EXPECT_FLOAT_EQ(handle->getDuration(), 4.0f);
    EXPECT_EQ(animation.getLoopMode(), 2);
    // The binding is the link between the two sides: both the handle and the engine animation lead
    // to it, and it leads back to the handle and on to the engine.
    EXPECT_EQ(animation.getBinding(), handle->getBinding());
    EXPECT_EQ(handle->getBinding()->getHandle(), handle.get());
    EXPECT_EQ(handle->getBinding()->getEngine(), &mEngine.engine());
    EXPECT_EQ(animation.getAnimationManager(), mEngine.viewer().getAnimationManager());
    EXPECT_EQ(animation.getTagMap(), mEngine.viewer().getTagMap());
    EXPECT_FALSE(animation.getRelay()) << "no callback, no relay";
    EXPECT_FALSE(handle->getBinding()->getCallback());

    // A null descriptor is accepted and gives a null handle.
    EXPECT_FALSE(mFactory.instantiate(QxEngine::QxConstRefPtr<QxAnimationDescriptor>()));
}

TEST_F(AnimationDescriptorTest, RunsOnTheEngineClockThroughItsChannelFunctors)
{
    Ref<QxAnimationDescriptor> descriptor = QxAnimationDescriptor::create();
    descriptor->mDuration = 2.0f;
    // The default end time is the animation's duration, read while the functors are made.
    descriptor->mFunctors[QxAnimationChannels::mscPositionChannel] = glide(10);
    Ref<QxAnimation> handle = instantiate(descriptor);
    QxEngineAnimation& animation = engineAnimation(handle);
    ASSERT_EQ(animation.getChannels().size(), 1u);
    QxFunctor* functor = animation.getChannels().front()->getFunctor();

    // Started while the offset is still 0, so the offsets set in the loop are also the time since
    // the start.
    animation.start(0.0f, -1.0f, -1.0f, -1.0f);
    // 10 units in 2 s is 5 units a second: 0.5 s gives 2.5 and 1.5 s gives 7.5.
    for (const auto& [microseconds, x] : {std::pair<int64_t, float>{500000, 2.5f}, {1500000, 7.5f}}) {
        msMicroseconds = microseconds;
        // The animation turns the clock into its own time, and the functor turns that time into a
        // position. Moving the clock by hand makes the result exact without any waiting.
        const QxAnimationValue value = functor->evaluate(animation.evaluate());
        ASSERT_EQ(value.mKind, QxAnimationValue::eVec3);
        EXPECT_NEAR(value.mWords[0], x, 1e-4f) << microseconds << " us";
    }
}

TEST_F(AnimationDescriptorTest, SplineOrientationNeedsItsSplineEarlierInTheMap)
{
    for (const bool splineFirst : {true, false}) {
        Ref<QxSplineVectorFunctorDescriptor> spline = corner();
        Ref<QxAnimationDescriptor> descriptor = QxAnimationDescriptor::create();
        // The map keeps insertion order, so where the spline is inserted decides whether its
        // functor is made before or after the orientation's.
        if (splineFirst)
            descriptor->mFunctors[QxAnimationChannels::mscPositionChannel] = spline;
        descriptor->mFunctors[QxAnimationChannels::mscOrientationChannel] =
            QxSplineOrientationQuaternionFunctorDescriptor::create(spline);
        if (!splineFirst)
            descriptor->mFunctors[QxAnimationChannels::mscPositionChannel] = spline;

        const Ref<QxAnimation> handle = instantiate(descriptor);
        QxEngineAnimation& animation = engineAnimation(handle);
        if (!splineFirst) {
            // With the orientation first, the spline has no functor yet when the orientation asks
            // for it. That entry is dropped, while the spline's own channel is still made.
            EXPECT_EQ(channelKeys(animation), std::vector<Key>{QxAnimationChannels::mscPositionChannel});
            continue;
        }
        // Asserted rather than expected, because the cast below relies on the front channel being
        // the spline's.
        ASSERT_EQ(channelKeys(animation), (std::vector<Key>{QxAnimationChannels::mscPositionChannel,
                                                            QxAnimationChannels::mscOrientationChannel}));
        // The spline feeds the orientation channel's functor.
        auto* path = static_cast<QxSplineVectorFunctor*>(animation.getChannels().front()->getFunctor());
        // Compared as base pointers, since getFunctor returns a QxFunctor. Equal addresses mean
        // that the spline drives the very functor the channel evaluates, not a copy.
        EXPECT_EQ(static_cast<QxFunctor*>(path->getOrientationFunctor()),
                  animation.getChannels().back()->getFunctor());
    }
}

TEST_F(AnimationDescriptorTest, LaterChangesOfTheDescriptorLeaveTheAnimationAlone)
{
    Ref<CountingCallback> callback(new CountingCallback());
    Ref<QxVectorInterpolationFunctorDescriptor> position = glide(10);
    Ref<QxAnimationDescriptor> descriptor = QxAnimationDescriptor::create();
    descriptor->mDuration = 3.0f;
    descriptor->mLoopMode = 1;
    descriptor->mCallback = callback;
    descriptor->mFunctors[QxAnimationChannels::mscPositionChannel] = position;

    Ref<QxAnimation> handle = instantiate(descriptor);
    QxEngineAnimation& animation = engineAnimation(handle);
    ASSERT_TRUE(animation.getRelay());
    EXPECT_EQ(animation.getRelay()->getCallback().get(), callback.get());
    EXPECT_EQ(handle->getBinding()->getCallback().get(), callback.get());

    // Changes the descriptor's own fields, its map, and the position descriptor that the map
    // shares, so a reference kept to any of them would show in the checks below.
    descriptor->mDuration = 9.0f;
    descriptor->mLoopMode = 0;
    descriptor->mCallback = nullptr;
    descriptor->mFunctors[QxAnimationChannels::mscScaleChannel] = glide(1);
    position->mEndPosition = QxPosition(-10, 0, 0);
    position->mEndTime = 0.5f;

    EXPECT_FLOAT_EQ(animation.getDuration(), 3.0f);
    EXPECT_EQ(animation.getLoopMode(), 1);
    EXPECT_EQ(animation.getRelay()->getCallback().get(), callback.get());
    ASSERT_EQ(animation.getChannels().size(), 1u);
    // 3.0 is the end of the original duration. The functor still arrives at 10, so neither the new
    // end position of -10 nor the new end time of 0.5 has reached it.
    EXPECT_NEAR(animation.getChannels().front()->getFunctor()->evaluate(3.0f).mWords[0], 10.0f, 1e-4f);

    // Instantiated again, it makes a new animation with new functors.
    Ref<QxAnimation> again = instantiate(descriptor);
    EXPECT_NE(&engineAnimation(again), &animation);
    // The second animation is made from the changed descriptor, so it also has the scale channel
    // added after the first was made.
    EXPECT_EQ(engineAnimation(again).getChannels().size(), 2u);
    // Time 3.0 lies past the new end time of 0.5, and the functor holds its end position of -10
    // there.
    EXPECT_NEAR(engineAnimation(again).getChannels().front()->getFunctor()->evaluate(3.0f).mWords[0], -10.0f,
                1e-4f);
}
