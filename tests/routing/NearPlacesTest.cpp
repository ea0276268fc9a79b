#include "routing/NavigationFixture.h"

#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxNearPlacesOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace QxNavigationModule;

namespace {

std::vector<std::string> idsOf(const std::vector<QxNearPlace>& places)
{
    std::vector<std::string> ids;
    for (const QxNearPlace& place : places)
        ids.push_back(place.mPlaceID);
    return ids;
}

// Around the corner (0, 20) of a walk north that turns right (east): south-east (the inner side), east,
// west, north and south of it, all on the ground floor.
std::vector<TableRoutingModule::Access> aroundTheCorner()
{
    return {{"inner", 3, 17, 2, 1}, {"east", 3, 20, 2, 1},  {"west", -3, 20, 2, 1},
            {"north", 0, 25, 2, 1}, {"south", 0, 15, 2, 1}, {"upstairs", 3, 17, 6, 2}};
}

QxEngine::QxRefPtr<QxINavigation> turningRight(NavigationFixture& fixture)
{
    QxINavigationRequestParameters request;
    request.mRoute = makeRoute({{{0, 0}, {0, 10}, {0, 20}, {10, 20}, {20, 20}}});
    request.mInstructionMode = QxINavigationRequestParameters::ePlain;
    return fixture.navigationModule()->computeNavigation(request);
}

} // namespace

// Angles are bearings from the heading in [-180, 180], positive to the right; the nearest place first; the
// floors are those at the position's height, or the named one.
TEST(NearPlaces, AroundAPosition)
{
    const double s10 = 5 * std::sin(10 * M_PI / 180), c10 = 5 * std::cos(10 * M_PI / 180);
    NavigationFixture fixture({{"east", 6, 0, 2, 1},
                               {"west", -4, 0, 2, 1},
                               {"south", 0, -3, 2, 3},
                               {"north", 0, 7, 2, 1},
                               {"bearing10", float(s10), float(c10), 2, 1},
                               {"far", 0, 20, 2, 1},
                               {"upstairs", 0, 1, 6, 2}});
    QxINavigationModule& module = *fixture.navigationModule();
    std::vector<QxNearPlace> places = module.getNearPlaces(fixture.scene(0, 0, 2), {10.0f, 0.0, ""});
    EXPECT_EQ(idsOf(places), (std::vector<std::string>{"south", "west", "bearing10", "east", "north"}));
    const std::vector<double> angles{-180.0, -90.0, 10.0, 90.0, 0.0};
    for (size_t i = 0; i < places.size(); ++i)
        EXPECT_NEAR(places[i].mAngle, angles[i], 1e-4) << places[i].mPlaceID;

    places = module.getNearPlaces(fixture.scene(0, 0, 2), {10.0f, 350.0, ""});
    ASSERT_EQ(places.size(), 5u);
    EXPECT_NEAR(places[2].mAngle, 20.0, 1e-4);
    EXPECT_NEAR(places[0].mAngle, -170.0, 1e-4);

    EXPECT_EQ(idsOf(module.getNearPlaces(fixture.scene(0, 0, 2), {10.0f, 0.0, "First"})),
              (std::vector<std::string>{"upstairs"}));
    // A floor that does not exist, and a height between floors, find nothing.
    EXPECT_TRUE(module.getNearPlaces(fixture.scene(0, 0, 2), {10.0f, 0.0, "Attic"}).empty());
    EXPECT_TRUE(module.getNearPlaces(fixture.scene(0, 0, 4), {10.0f, 0.0, ""}).empty());
}

TEST(NearPlaces, OrderAroundATurn)
{
    const struct
    {
        std::vector<QxNearPlace> mPlaces;
        double mReference;
        bool mRightSideFirst;
        std::vector<std::string> mOrder;
    } cases[] = {
        // The side at or right of the reference first, or the left one; each side outwards.
        {{{"a", 5, 120}, {"b", 9, 150}}, 135, true, {"b", "a"}},
        {{{"a", 5, 120}, {"b", 9, 150}}, 135, false, {"a", "b"}},
        {{{"a", 1, 170}, {"b", 9, 140}, {"c", 1, 135}}, 135, true, {"c", "b", "a"}},
        {{{"a", 1, 100}, {"b", 9, 130}}, 135, true, {"b", "a"}},
        {{{"a", 1, -100}, {"b", 9, -130}}, -135, false, {"b", "a"}},
        // Angles that agree to a hundredth of a degree: by distance.
        {{{"far", 9, 135.002}, {"near", 1, 135.004}}, 135, true, {"near", "far"}},
    };
    for (const auto& c : cases) {
        std::vector<QxNearPlace> places = c.mPlaces;
        sortNearPlacesByAngle(places, c.mReference, c.mRightSideFirst);
        EXPECT_EQ(idsOf(places), c.mOrder) << c.mOrder.front();
    }
}

// Angles a ~ b and b ~ c within the tolerance while a and c are apart: the order must not depend on the
// order the places came in, as a comparison with a tolerance (no strict weak ordering) would make it.
TEST(NearPlaces, TheOrderDoesNotDependOnTheInputOrder)
{
    std::vector<QxNearPlace> places{
        {"a", 3, 135.000}, {"b", 2, 135.006}, {"c", 1, 135.012}, {"d", 4, 134.994}, {"e", 5, 135.018}};
    std::sort(places.begin(), places.end(),
              [](const QxNearPlace& x, const QxNearPlace& y) { return x.mPlaceID < y.mPlaceID; });
    std::vector<QxNearPlace> first = places;
    sortNearPlacesByAngle(first, 135, true);
    do {
        std::vector<QxNearPlace> sorted = places;
        sortNearPlacesByAngle(sorted, 135, true);
        ASSERT_EQ(idsOf(sorted), idsOf(first)) << idsOf(places)[0] << idsOf(places)[1] << idsOf(places)[2];
    } while (std::next_permutation(places.begin(), places.end(), [](const QxNearPlace& x, const QxNearPlace& y) {
        return x.mPlaceID < y.mPlaceID;
    }));
    // Many places in one direction: a sort over an inconsistent order may run past its range.
    std::vector<QxNearPlace> crowd;
    for (int i = 0; i < 200; ++i)
        crowd.push_back({std::to_string(i), double((i * 37) % 11), 135.0 + 0.003 * ((i * 53) % 17)});
    sortNearPlacesByAngle(crowd, 135, true);
    EXPECT_EQ(crowd.size(), 200u);
}

// The instruction that ends at the corner lists the inner side first, each side from the corner's
// bisector outwards; it asks once. The arrival, far from them, finds none.
TEST(NearPlaces, OfAnInstruction)
{
    NavigationFixture fixture(aroundTheCorner());
    QxEngine::QxRefPtr<QxINavigation> navigation = turningRight(fixture);
    ASSERT_EQ(navigation->getNumberOfInstructions(), 3u);
    QxEngine::QxConstRefPtr<QxINavigationInstruction> corner = navigation->getInstruction(0);
    const QxINavigationInstruction* instruction = corner.get();
    const int queries = fixture.routingModule()->mQueries;
    std::vector<QxNearPlace> places = instruction->getNearPlaces();
    EXPECT_EQ(idsOf(places), (std::vector<std::string>{"inner", "south", "east", "north", "west"}));
    const std::vector<double> angles{135, 180, 90, 0, -90};
    for (size_t i = 0; i < places.size() && i < angles.size(); ++i)
        EXPECT_NEAR(places[i].mAngle, angles[i], 1e-4) << places[i].mPlaceID;
    EXPECT_EQ(idsOf(instruction->getNearPlaces()), idsOf(places));
    EXPECT_EQ(fixture.routingModule()->mQueries, queries + 1);

    EXPECT_TRUE(navigation->getInstruction(2)->getNearPlaces().empty());
}

// Instructions and navigations may outlive what they borrowed: the navigation, and the modules deleted at
// the configuration's unload. They then find no near places, and following positions still works.
TEST(NearPlaces, AfterTheNavigationOrTheModulesAreGone)
{
    NavigationFixture fixture(aroundTheCorner());
    QxEngine::QxRefPtr<QxINavigation> navigation = turningRight(fixture);
    QxEngine::QxConstRefPtr<QxINavigationInstruction> kept = navigation->getInstruction(0);
    navigation = nullptr;
    EXPECT_TRUE(kept->getNearPlaces().empty());

    navigation = turningRight(fixture);
    kept = navigation->getInstruction(0);
    fixture.unload();
    EXPECT_EQ(fixture.navigationModule(), nullptr);
    EXPECT_TRUE(kept->getNearPlaces().empty());
    navigation->updateCurrentPosition(QxEngine::QxPosition(0, 10, 2), 0.0);
    EXPECT_EQ(navigation->getCurrentInstructionIndex(), 0u);
    EXPECT_EQ(navigation->getNumberOfInstructions(), 3u);
}
