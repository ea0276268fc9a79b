#include "routing/NavigationFixture.h"

#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxInstructionBuilder.h"
#include "routing/QxNavigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace QxNavigationModule;

namespace {

// What a test reads of an instruction.
struct Seen
{
    QxManeuverType mType;
    // Planar positions of the instruction's path.
    std::vector<std::pair<double, double>> mPath;
    bool mBoundary;
};

QxEngine::QxRefPtr<QxINavigation> navigate(NavigationFixture& fixture,
                                           const std::vector<std::vector<RoutePoint>>& legs, int32_t mode,
                                           bool skip = false, bool turnsAtLegStarts = false)
{
    QxINavigationRequestParameters request;
    request.mRoute = makeRoute(legs);
    request.mInstructionMode = mode;
    request.mSkipTransitionInstructions = skip;
    request.mTurnsAtLegStarts = turnsAtLegStarts;
    return fixture.navigationModule()->computeNavigation(request);
}

std::vector<Seen> seen(const QxEngine::QxRefPtr<QxINavigation>& navigation)
{
    std::vector<Seen> result;
    for (uint32_t i = 0; i < navigation->getNumberOfInstructions(); ++i) {
        QxEngine::QxConstRefPtr<QxINavigationInstruction> instruction = navigation->getInstruction(i);
        EXPECT_EQ(instruction->getIndex(), i);
        Seen s{instruction->getManeuverType(), {}, instruction->isSectionBoundary()};
        for (const QxEngine::QxPosition& position : instruction->getPositions())
            s.mPath.emplace_back(position.mXOrLongitude, position.mYOrLatitude);
        result.push_back(s);
    }
    return result;
}

void expectSeen(const std::vector<Seen>& actual, const std::vector<Seen>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].mType, expected[i].mType);
        EXPECT_EQ(actual[i].mPath, expected[i].mPath);
        EXPECT_EQ(actual[i].mBoundary, expected[i].mBoundary);
    }
}

constexpr int32_t ePlain = QxINavigationRequestParameters::ePlain;
constexpr int32_t eMerged = QxINavigationRequestParameters::eMerged;

} // namespace

TEST(NavigationGeometry, TurnAnglesAndTheirClassification)
{
    const struct
    {
        QxVec3f mA, mB;
        double mAngle;
    } angles[] = {
        {{0, 1, 0}, {0, 1, 0}, 0.0},
        {{0, 1, 0}, {0, -1, 0}, 180.0},
        {{0, -1, 0}, {0, 1, 0}, 180.0},
        {{0, 1, 0}, {1, 0, 0}, 90.0},
        {{0, 1, 0}, {-1, 0, 0}, -90.0},
        {{1, 0, 0}, {0, 1, 0}, -90.0},
        {{0, 1, 0}, {0.5f, std::sqrt(3.0f) / 2, 0}, 30.0},
    };
    for (const auto& c : angles)
        EXPECT_NEAR(QxNavigation::turnAngle(c.mA, c.mB), c.mAngle, 1e-4) << c.mA[0] << "," << c.mA[1];

    NavigationFixture fixture;
    // Walking, the straight angle is 50; the escalator keeps the default 30.
    QxINavigationRequestParameters request;
    request.mRoute = makeRoute({{{0, 0}, {0, 10}}});
    request.mModalityParameters["walk"][eStraightAngle] = 50.0;
    request.mModalityParameters["walk"][eNearPlacesRadius] = 4.0;
    QxEngine::QxRefPtr<QxINavigation> made = fixture.navigationModule()->computeNavigation(request);
    auto& navigation = static_cast<QxNavigation&>(*made);
    const struct
    {
        int32_t mModality;
        double mAngle;
        QxManeuverType mType;
    } turns[] = {
        {1, 29.9, eGoStraight},      {1, 30.0, eTurnGentleRight}, {1, -30.0, eTurnGentleLeft},
        {1, 45.0, eTurnRight},       {1, -60.0, eTurnLeft},       {1, 134.9, eTurnRight},
        {1, 135.0, eTurnSharpRight}, {1, -170.0, eTurnSharpLeft}, {1, 180.0, eTurnSharpRight},
        {0, 45.0, eGoStraight},      {0, -49.9, eGoStraight},     {0, 50.0, eTurnRight},
    };
    for (const auto& c : turns)
        EXPECT_EQ(navigation.classifyTurn(c.mModality, c.mAngle), c.mType) << c.mModality << " " << c.mAngle;

    EXPECT_EQ(navigation.getModalityParameter(0, eNearPlacesRadius), 4.0);
    EXPECT_EQ(navigation.getModalityParameter(0, eMaxDeviation), 2.0);
    EXPECT_EQ(navigation.getModalityParameter(1, eNearPlacesRadius), 10.0);
    EXPECT_EQ(navigation.getModalityParameter(1, eMinInstructionLength), 0.0);
    EXPECT_EQ(navigation.getModalityParameter(1, QxModalityParameterType(4)),
              std::numeric_limits<double>::infinity());
}

// One floor, one leg: the whole path goes straight, then the arrival, of no length, at the last point.
TEST(NavigationInstructions, AStraightRouteGoesStraightThenArrives)
{
    NavigationFixture fixture;
    // The middle point is 2.0 off the line: still straight. The repeated point is no turn either.
    const std::vector<std::vector<RoutePoint>> legs{{{0, 0}, {0, 10}, {2, 20}, {2, 20}, {2, 30}}};
    const std::vector<std::pair<double, double>> path{{0, 0}, {0, 10}, {2, 20}, {2, 20}, {2, 30}};
    QxEngine::QxRefPtr<QxINavigation> navigation = navigate(fixture, legs, ePlain);
    expectSeen(seen(navigation), {{eGoStraight, path, true}, {eEnd, {{2, 30}}, true}});

    QxEngine::QxConstRefPtr<QxINavigationInstruction> straight = navigation->getInstruction(0);
    QxEngine::QxConstRefPtr<QxINavigationInstruction> end = navigation->getInstruction(1);
    const double total = 10.0 + std::hypot(2.0, 10.0) + 10.0;
    EXPECT_NEAR(straight->getLength(), total, 1e-4);
    EXPECT_NEAR(straight->getDuration(), total, 1e-4);
    EXPECT_EQ(straight->getLayerName(), "Ground");
    EXPECT_EQ(straight->getLayerHeight(), 2.0f);
    EXPECT_EQ(straight->getModality(), "walk");
    EXPECT_EQ(end->getLength(), 0.0);
    EXPECT_EQ(end->getDuration(), 0.0f);
    EXPECT_NEAR(end->getTimeFromStart(), total, 1e-4);
    EXPECT_NEAR(end->getTotalTime(), total, 1e-4);
    EXPECT_NEAR(end->getRemainingTime(), 0.0, 1e-4);
    EXPECT_NEAR(straight->getRemainingTime(), total, 1e-4);
    EXPECT_FALSE(navigation->getInstruction(2));

    // Without transitions the plain builder gives the straight stretch only.
    expectSeen(seen(navigate(fixture, legs, ePlain, true)), {{eGoStraight, path, true}});
}

// A right angle between stretches longer than the maximum deviation: both builders turn there, the merged
// one whether or not the corner is a decision point (a corridor's corner is a turn without a crossing).
TEST(NavigationInstructions, ARightAngleTurnsWhereTheBuilderDecides)
{
    NavigationFixture fixture;
    const std::vector<std::pair<double, double>> before{{0, 0}, {0, 10}, {0, 20}};
    const std::vector<std::pair<double, double>> after{{0, 20}, {10, 20}, {20, 20}};
    const std::vector<Seen> turning{
        {eTurnRight, before, true}, {eGoStraight, after, false}, {eEnd, {{20, 20}}, true}};
    const auto legs = [](bool intersection) {
        return std::vector<std::vector<RoutePoint>>{
            {{0, 0}, {0, 10}, {0, 20, 1, 0, intersection}, {10, 20}, {20, 20}}};
    };
    expectSeen(seen(navigate(fixture, legs(false), ePlain)), turning);
    expectSeen(seen(navigate(fixture, legs(false), eMerged)), turning);
    expectSeen(seen(navigate(fixture, legs(true), eMerged)), turning);
    // A bend under the straight angle is no turn in either.
    const std::vector<std::vector<RoutePoint>> bend{{{0, 0}, {0, 10}, {0, 20}, {5, 30}, {10, 40}}};
    for (int32_t mode : {ePlain, eMerged})
        EXPECT_EQ(navigate(fixture, bend, mode)->getNumberOfInstructions(), 2u) << mode;

    // Left, at the route's second point: the merged builder turns there only when asked to turn at leg starts.
    const std::vector<std::vector<RoutePoint>> early{{{0, 0}, {0, 10}, {-10, 10}, {-20, 10}}};
    const std::vector<Seen> left{{eTurnLeft, {{0, 0}, {0, 10}}, true},
                                 {eGoStraight, {{0, 10}, {-10, 10}, {-20, 10}}, false},
                                 {eEnd, {{-20, 10}}, true}};
    expectSeen(seen(navigate(fixture, early, eMerged, false, true)), left);
    EXPECT_EQ(navigate(fixture, early, eMerged, false, false)->getNumberOfInstructions(), 2u);

    // Doubling back at an intersection: the merged builder turns sharply; for the plain builder the third
    // point lies on the line through the first two.
    const std::vector<std::vector<RoutePoint>> back{{{0, 0}, {0, 10}, {0, 20, 1, 0, true}, {0, 5}}};
    EXPECT_EQ(seen(navigate(fixture, back, eMerged))[0].mType, eTurnSharpRight);
    EXPECT_EQ(seen(navigate(fixture, back, ePlain))[0].mType, eGoStraight);
}

// One line of a floor's footpaths with three right-angle corners, no crossing on it (so no decision point): each
// corner is a turn, in both builders; the walk once read as one "go straight" of 50 m.
TEST(NavigationInstructions, EachCornerOfOneLineIsATurn)
{
    NavigationFixture fixture;
    const std::vector<std::vector<RoutePoint>> legs{
        {{0, 0}, {0, 10}, {0, 20}, {10, 20}, {20, 20}, {20, 10}, {20, 0}, {10, 0}}};
    const std::vector<Seen> expected{
        {eTurnRight, {{0, 0}, {0, 10}, {0, 20}}, true},
        {eTurnRight, {{0, 20}, {10, 20}, {20, 20}}, false},
        {eTurnRight, {{20, 20}, {20, 10}, {20, 0}}, false},
        {eGoStraight, {{20, 0}, {10, 0}}, false},
        {eEnd, {{10, 0}}, true},
    };
    for (int32_t mode : {ePlain, eMerged}) {
        SCOPED_TRACE(mode);
        QxEngine::QxRefPtr<QxINavigation> navigation = navigate(fixture, legs, mode);
        expectSeen(seen(navigation), expected);
        if (navigation->getNumberOfInstructions() == expected.size()) {
            EXPECT_NEAR(navigation->getInstruction(0)->getLength(), 20.0, 1e-4);
            EXPECT_NEAR(navigation->getInstruction(1)->getLength(), 20.0, 1e-4);
        }
    }
}

// A floor crossed over a stretch too short to walk (landings a few millimetres from the footpath) gets no
// "go straight" of its own: its transition follows the one before.
TEST(NavigationInstructions, ANegligibleStretchIsNoStep)
{
    NavigationFixture fixture;
    const std::vector<std::vector<RoutePoint>> legs{
        {{0, 0, 1}, {0, 10, 1}, {0, 10, 2}, {0, 10.004, 2}, {0, 10.004, 4}, {0, 20, 4}}};
    for (int32_t mode : {ePlain, eMerged}) {
        SCOPED_TRACE(mode);
        const std::vector<Seen> found = seen(navigate(fixture, legs, mode));
        std::vector<QxManeuverType> types;
        for (const Seen& instruction : found)
            types.push_back(instruction.mType);
        EXPECT_EQ(types, (std::vector<QxManeuverType>{eGoStraight, eGoUp, eGoUp, eGoStraight, eEnd}));
    }
}

// At exactly the straight angle the plain builder turns and the merged builder goes on.
TEST(NavigationInstructions, ATurnOfExactlyTheStraightAngle)
{
    NavigationFixture fixture;
    for (int32_t mode : {ePlain, eMerged}) {
        QxINavigationRequestParameters request;
        request.mRoute = makeRoute({{{0, 0}, {0, 10}, {0, 20, 1, 0, true}, {10, 20}, {20, 20}}});
        request.mInstructionMode = mode;
        request.mModalityParameters["walk"][eStraightAngle] = 90.0;
        QxEngine::QxRefPtr<QxINavigation> navigation = fixture.navigationModule()->computeNavigation(request);
        EXPECT_EQ(seen(navigation)[0].mType, mode == ePlain ? eTurnRight : eGoStraight) << mode;
        EXPECT_EQ(navigation->getNumberOfInstructions(), mode == ePlain ? 3u : 2u);
    }
}

// Floors, modalities and legs end sections; each closes with its transition, which takes the time and
// length of the change that follows it.
TEST(NavigationInstructions, TransitionsBetweenSections)
{
    NavigationFixture fixture;
    // Ground, up the escalator to the first floor (sharing the point where walking stops), across to the
    // annex beside the ground floor, down from the second floor, then a second leg.
    const std::vector<std::vector<RoutePoint>> legs{
        {{0, 0, 1}, {10, 0, 1}, {10, 0, 1, 1}, {20, 0, 2}, {30, 0, 2}},
        {{30, 0, 2}, {30, 10, 2}},
    };
    QxEngine::QxRefPtr<QxINavigation> navigation = navigate(fixture, legs, ePlain);
    const std::vector<Seen> expected{
        {eGoStraight, {{0, 0}, {10, 0}, {10, 0}}, true},
        {eChangeModality, {{10, 0}}, true},
        {eGoUp, {{10, 0}}, true},
        {eGoStraight, {{20, 0}, {30, 0}}, true},
        {eWaypoint, {{30, 0}}, true},
        {eGoStraight, {{30, 0}, {30, 10}}, true},
        {eEnd, {{30, 10}}, true},
    };
    expectSeen(seen(navigation), expected);
    // The escalator's section is one point long and carries the floor change: 10 + 4 metres at 0.5 m/s.
    QxEngine::QxConstRefPtr<QxINavigationInstruction> up = navigation->getInstruction(2);
    EXPECT_NEAR(up->getLength(), 14.0, 1e-4);
    EXPECT_NEAR(up->getDuration(), 28.0, 1e-4);
    EXPECT_EQ(up->getModality(), "escalator");
    EXPECT_EQ(navigation->getInstruction(4)->getDestinationIndex(), 0);
    EXPECT_EQ(navigation->getInstruction(5)->getDestinationIndex(), 1);
    EXPECT_EQ(navigation->getInstruction(3)->getLayerName(), "First");
}

TEST(NavigationInstructions, FloorChangesAndSinglePointSections)
{
    NavigationFixture fixture;
    // The lift passes the first floor (one point there) to the second, where walking starts at the lift's
    // last point (one point of walking there too); then down to the ground; then across to the annex at
    // the ground's height.
    const std::vector<std::vector<RoutePoint>> legs{{{0, 0, 1, 2},
                                                     {5, 0, 1, 2},
                                                     {5, 0, 2, 2},
                                                     {5, 0, 4, 2},
                                                     {5, 10, 4, 0},
                                                     {5, 10, 1, 0},
                                                     {5, 20, 1, 0},
                                                     {5, 20, 3, 0},
                                                     {5, 30, 3, 0}}};
    const std::vector<Seen> full{
        {eGoStraight, {{0, 0}, {5, 0}}, true},
        {eGoUp, {{5, 0}}, true},
        {eGoUp, {{5, 0}}, true},
        {eGoStraight, {{5, 0}, {5, 10}}, true},
        {eChangeModality, {{5, 10}}, true},
        {eGoDown, {{5, 10}}, true},
        {eGoStraight, {{5, 10}, {5, 20}}, true},
        {eChangeLayer, {{5, 20}}, true},
        {eGoStraight, {{5, 20}, {5, 30}}, true},
        {eEnd, {{5, 30}}, true},
    };
    expectSeen(seen(navigate(fixture, legs, ePlain)), full);
    // Skipping transitions: the plain builder drops the single point's instruction, the merged keeps it.
    const std::vector<Seen> plain{full[0], full[3], full[6], full[8]};
    expectSeen(seen(navigate(fixture, legs, ePlain, true)), plain);
    const std::vector<Seen> merged{full[0], full[2], full[3], full[5], full[6], full[8]};
    expectSeen(seen(navigate(fixture, legs, eMerged, true)), merged);
}

TEST(NavigationInstructions, SectionsOfARoute)
{
    // The modality change shares its point; a new leg starts a section even on the same floor.
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route =
        makeRoute({{{0, 0, 1}, {10, 0, 1}, {10, 0, 1, 1}, {20, 0, 2, 1}}, {{20, 0, 2, 1}, {20, 5, 2, 1}}});
    const std::vector<QxNavigationSection> sections = QxInstructionBuilder::splitRoute(*route);
    ASSERT_EQ(sections.size(), 4u);
    const struct
    {
        int32_t mFloor, mModality, mLeg;
        size_t mPoints;
        float mFirstLengthFromStart;
    } expected[] = {{1, 0, 0, 3, 0.0f}, {1, 1, 0, 1, 10.0f}, {2, 1, 0, 1, 24.0f}, {2, 1, 1, 2, 24.0f}};
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sections[i].mFloorID, expected[i].mFloor);
        EXPECT_EQ(sections[i].mModalityID, expected[i].mModality);
        EXPECT_EQ(sections[i].mLegIndex, expected[i].mLeg);
        EXPECT_EQ(sections[i].mPoints.size(), expected[i].mPoints);
        EXPECT_FLOAT_EQ(sections[i].mPoints.front().mLengthFromStart, expected[i].mFirstLengthFromStart);
        EXPECT_EQ(sections[i].mPoints.front().mPosition.mZOrAltitude, 0.0);
    }
    // The shared point: the last of walking, the first of the escalator.
    EXPECT_FLOAT_EQ(sections[0].mPoints.back().mLengthFromStart, 10.0f);
}
