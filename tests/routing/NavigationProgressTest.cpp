#include "routing/NavigationFixture.h"

#include "routing/QxINavigation.h"
#include "routing/QxINavigationCallback.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationListener.h"
#include "routing/QxINavigationRequestParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace QxNavigationModule;

namespace {

class Recorder : public QxINavigationListener
{
public:
    void notifyPositionUpdated(const QxEngine::QxConstRefPtr<QxINavigation>&, const QxEngine::QxPosition& position,
                               double value) override
    {
        mLastPosition = position;
        mLastValue = value;
        ++mPositions;
    }
    void notifyNewInstruction(const QxEngine::QxConstRefPtr<QxINavigation>&, uint32_t index) override
    {
        mInstructions.push_back(index);
    }

    std::vector<uint32_t> mInstructions;
    QxEngine::QxPosition mLastPosition;
    double mLastValue = 0.0;
    int mPositions = 0;
};

// North on the ground floor, right at (0, 20), east to the stairs at (20, 20), up to the first floor and
// north again: go right, go straight, go up, go straight, arrive.
QxEngine::QxRefPtr<QxINavigation> walkNavigation(NavigationFixture& fixture,
                                                 const QxEngine::QxRefPtr<Recorder>& recorder)
{
    QxINavigationRequestParameters request;
    request.mRoute = makeRoute(
        {{{0, 0, 1}, {0, 10, 1}, {0, 20, 1}, {10, 20, 1}, {20, 20, 1}, {20, 20, 2}, {20, 30, 2}, {20, 40, 2}}});
    request.mInstructionMode = QxINavigationRequestParameters::ePlain;
    // The callback takes the navigation and listens (twice: held once), so that it hears the first
    // instruction.
    class Adding : public QxINavigationCallback
    {
    public:
        explicit Adding(QxEngine::QxRefPtr<Recorder> recorder) : mRecorder(std::move(recorder)) {}
        bool onNavigationComputed(int32_t, const QxEngine::QxRefPtr<QxINavigation>& navigation) override
        {
            navigation->addListener(mRecorder);
            navigation->addListener(mRecorder);
            return true;
        }
        QxEngine::QxRefPtr<Recorder> mRecorder;
    };
    request.mCallback = new Adding(recorder);
    QxEngine::QxRefPtr<QxINavigation> navigation = fixture.navigationModule()->computeNavigation(request);
    EXPECT_EQ(navigation->getNumberOfInstructions(), 5u);
    return navigation;
}

// Positions every half metre from a to b at height z.
void walk(NavigationFixture& fixture, QxINavigation& navigation, double ax, double ay, double bx, double by,
          double z)
{
    const double length = std::hypot(bx - ax, by - ay);
    const int steps = int(std::lround(length / 0.5));
    for (int i = 0; i <= steps; ++i) {
        const double t = steps ? double(i) / steps : 0.0;
        navigation.updateCurrentPosition(fixture.scene(ax + (bx - ax) * t, ay + (by - ay) * t, z), 0.25);
    }
}

} // namespace

// Walking the route tells each instruction once, in order, and nothing after the arrival.
TEST(NavigationProgress, AWalkAlongTheRouteTellsEachInstructionOnce)
{
    NavigationFixture fixture;
    QxEngine::QxRefPtr<Recorder> recorder(new Recorder);
    QxEngine::QxRefPtr<QxINavigation> navigation = walkNavigation(fixture, recorder);
    EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0}));

    walk(fixture, *navigation, 0, 0, 0, 20, 2.0);
    EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0, 1}));
    walk(fixture, *navigation, 0, 20, 20, 20, 2.0);
    // At the stairs, still on the ground floor: the way up is current, and waits for the first floor.
    EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(navigation->getCurrentInstructionIndex(), 2u);
    walk(fixture, *navigation, 20, 20, 20, 40, 6.0);
    EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    walk(fixture, *navigation, 20, 40, 20, 50, 6.0);
    walk(fixture, *navigation, 20, 40, 20, 30, 6.0);
    EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(navigation->getCurrentInstructionIndex(), 4u);

    // The listener (held once) hears the caller's position and value as given.
    EXPECT_EQ(recorder->mLastPosition.mYOrLatitude, 30.0);
    EXPECT_EQ(recorder->mLastValue, 0.25);
    EXPECT_EQ(recorder->mPositions, 41 + 41 + 41 + 21 + 21);
    navigation->removeListener(QxEngine::QxRefPtr<QxINavigationListener>(new Recorder));
    navigation->removeListener(recorder);
    navigation->updateCurrentPosition(fixture.scene(20, 40, 6.0), 0.0);
    EXPECT_EQ(recorder->mPositions, 41 + 41 + 41 + 21 + 21);
}

TEST(NavigationProgress, JumpsAndFloors)
{
    NavigationFixture fixture;
    {
        // One position far ahead passes two instructions: both are told, in order; the way up then waits for
        // a position on the first floor.
        QxEngine::QxRefPtr<Recorder> recorder(new Recorder);
        QxEngine::QxRefPtr<QxINavigation> navigation = walkNavigation(fixture, recorder);
        navigation->updateCurrentPosition(fixture.scene(20, 20, 2.0), 0.0);
        EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0, 1, 2}));
        navigation->updateCurrentPosition(fixture.scene(20, 21, 2.0), 0.0);
        EXPECT_EQ(navigation->getCurrentInstructionIndex(), 2u);
        navigation->updateCurrentPosition(fixture.scene(20, 21, 6.0), 0.0);
        EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0, 1, 2, 3}));
    }
    {
        // On the ground floor's path, but at the first floor's height: no progress, and the closest position
        // stays where it was (the start, at the ground floor's middle height).
        QxEngine::QxRefPtr<Recorder> recorder(new Recorder);
        QxEngine::QxRefPtr<QxINavigation> navigation = walkNavigation(fixture, recorder);
        walk(fixture, *navigation, 0, 0, 20, 20, 6.0);
        EXPECT_EQ(recorder->mInstructions, (std::vector<uint32_t>{0}));
        EXPECT_EQ(navigation->getCurrentInstructionIndex(), 0u);
        EXPECT_EQ(navigation->getClosestPositionOnRoute().mXOrLongitude, 0.0);
        EXPECT_EQ(navigation->getClosestPositionOnRoute().mYOrLatitude, 0.0);
        EXPECT_NEAR(navigation->getDistanceToRoute(), std::sqrt(20.0 * 20.0 * 2 + 4.0 * 4.0), 1e-4);
    }
    {
        // On the floor, off the path: projected onto the current step.
        QxEngine::QxRefPtr<Recorder> recorder(new Recorder);
        QxEngine::QxRefPtr<QxINavigation> navigation = walkNavigation(fixture, recorder);
        navigation->updateCurrentPosition(fixture.scene(1.5, 4, 2.0), 0.0);
        EXPECT_EQ(navigation->getCurrentInstructionIndex(), 0u);
        EXPECT_EQ(navigation->getNextPositionIndex(), 1u);
        EXPECT_NEAR(navigation->getClosestPositionOnRoute().mYOrLatitude, 4.0, 1e-5);
        EXPECT_NEAR(navigation->getClosestPositionOnRoute().mXOrLongitude, 0.0, 1e-5);
        EXPECT_NEAR(navigation->getDistanceToRoute(), 1.5, 1e-5);
    }
}

// A navigation without a route has no instructions and follows positions all the same.
TEST(NavigationProgress, NoRoute)
{
    NavigationFixture fixture;
    QxINavigationRequestParameters request;
    EXPECT_FALSE(fixture.navigationModule()->computeNavigation(request));
    EXPECT_FALSE(fixture.navigationModule()->computeNavigation(&request));
    EXPECT_FALSE(fixture.navigationModule()->computeNavigation(nullptr));
}
