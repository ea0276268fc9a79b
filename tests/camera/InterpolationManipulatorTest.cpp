#include "support/TestEngine.h"

#include "camera/ManipulatorTestSupport.h"
#include "camera/QxCamera2.h"
#include "manipulators/QxInterpolationManipulator.h"
#include "manipulators/QxManipulatorSet.h"

#include <gtest/gtest.h>

namespace {

void expectVec(const QxVec3f& actual, const QxVec3f& expected, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << what << ", component " << i;
}

// A recording manipulator of the engine's application.
class Starter : public RecordingManipulator
{
public:
    explicit Starter(QxApplication::QxIApplication* application) : RecordingManipulator("starter")
    {
        mApplication = application;
    }
};

// A recording manipulator current in slot 1 of a set, over a camera 100 above the origin looking straight
// down with +y up on the screen.
class InterpolationManipulatorTest : public ::testing::Test
{
protected:
    InterpolationManipulatorTest() : mEngine(datasetsXml({{"venue", {"ground"}}})), mFeed(set())
    {
        mStarter = new Starter(&mEngine.application());
        set().setManipulator(1, mStarter);
        set().setCurrentManipulator(1);
        camera().setPosition(QxVec3f(0, 0, 100));
        camera().setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    }

    QxManipulatorSet& set() { return mEngine.context().getManipulatorSet(); }
    QxCamera2& camera() { return *mEngine.viewer().getCamera(); }
    bool update(double milliseconds)
    {
        mClock.advanceMilliseconds(milliseconds);
        return mFeed.send(QxInputEvent::eUpdate);
    }

    ManualClock mClock;
    TestEngine mEngine;
    TouchFeed mFeed;
    Starter* mStarter;
};

} // namespace

TEST_F(InterpolationManipulatorTest, FliesToTheTargetPoseAndHandsTheCameraBack)
{
    QxInterpolationManipulator* flight =
        QxInterpolationManipulator::flyTo(*mStarter, QxVec3f(0, 100, 50), QxVec3f(0, 1, 0), QxVec3f(0, 0, 1), 0.5);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(set().getManipulator(3), flight);
    EXPECT_EQ(flight->getName(), "Interpolation");
    EXPECT_EQ(set().getCurrentIndex(), 3u);

    // Touches are not the flight's: they move nothing and reach no one.
    EXPECT_FALSE(mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.5f, 0.5f)}));
    EXPECT_FALSE(mFeed.send(QxInputEvent::eTouchPointRelease, {QxVec2f(0.5f, 0.5f)}));
    expectVec(camera().getPosition(), QxVec3f(0, 0, 100), "before the first update");
    EXPECT_TRUE(mStarter->mLog.empty());

    EXPECT_TRUE(update(250));
    expectVec(camera().getPosition(), QxVec3f(0, 50, 75), "half way");
    // Half way between looking down and looking along +y: a quarter turn about x, half made.
    expectVec(camera().getDirection(), QxVec3f(0, 0.70710677f, -0.70710677f), "half way's direction");
    EXPECT_EQ(set().getCurrentIndex(), 3u);

    EXPECT_TRUE(update(249));
    EXPECT_EQ(set().getCurrentIndex(), 3u) << "not over yet";

    EXPECT_TRUE(update(51));
    expectVec(camera().getPosition(), QxVec3f(0, 100, 50), "the end");
    expectVec(camera().getDirection(), QxVec3f(0, 1, 0), "the end's direction");
    expectVec(camera().getUp(), QxVec3f(0, 0, 1), "the end's up");
    EXPECT_EQ(set().getCurrentIndex(), QxManipulatorSet::mscCustomIndex);
    EXPECT_EQ(set().getCurrentManipulator(), mStarter);

    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.5f, 0.5f)});
    EXPECT_EQ(mStarter->mLog, std::vector<std::string>{"single begin"}) << "the starter has the events again";

    // The next flight reuses the slot's manipulator; without anyone to return to it stays current at the end.
    EXPECT_EQ(
        QxInterpolationManipulator::flyTo(*mStarter, QxVec3f(0, 0, 10), QxVec3f(1, 0, 0), QxVec3f(0, 0, 1), 0.5),
        flight);
    flight->setNextManipulator(nullptr);
    EXPECT_TRUE(update(600));
    expectVec(camera().getPosition(), QxVec3f(0, 0, 10), "second flight's end");
    expectVec(camera().getDirection(), QxVec3f(1, 0, 0), "second flight's direction");
    EXPECT_EQ(set().getCurrentIndex(), 3u);
}

// The manipulator a flight started from may be replaced while the flight lasts (a map mode's switch puts a
// new one in its slot): at the end the flight hands the camera to the replacement, never to the deleted one.
TEST_F(InterpolationManipulatorTest, AFlightWhoseStarterIsReplacedHandsBackToTheReplacement)
{
    ASSERT_NE(
        QxInterpolationManipulator::flyTo(*mStarter, QxVec3f(0, 100, 50), QxVec3f(0, 1, 0), QxVec3f(0, 0, 1), 0.5),
        nullptr);
    EXPECT_TRUE(update(250));
    auto* replacement = new Starter(&mEngine.application());
    set().setManipulator(1, replacement);
    mStarter = nullptr;
    EXPECT_TRUE(update(300));
    EXPECT_EQ(set().getCurrentIndex(), QxManipulatorSet::mscCustomIndex);
    EXPECT_EQ(set().getCurrentManipulator(), replacement);
    mFeed.send(QxInputEvent::eTouchPointPress, {QxVec2f(0.5f, 0.5f)});
    EXPECT_EQ(replacement->mLog, std::vector<std::string>{"single begin"});
}
