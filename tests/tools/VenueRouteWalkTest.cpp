// Routes on venues built by the builder, as the engine computes them and its navigation reads them out: the
// walk from place to place, its corners, its doors and its climbs, as a person would be told it.

#include "QxVenueBundleWriter.h"
#include "QxVenueDescription.h"
#include "support/TempDir.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "map/QxIDatabase.h"
#include "map/QxIMapModule.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationModule.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "routing/QxRouteLeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a walker is told: each instruction's maneuver, length, modality and the name of its first near place.
struct Step
{
    QxManeuverType mType;
    double mLength;
    std::string mModality;
    std::string mNear;
};

struct Walk
{
    bool mFound = false;
    double mLength = 0.0;
    // Every point of the route, in the venue's frame (metres from the anchor).
    std::vector<std::pair<double, double>> mPoints;
    std::vector<Step> mSteps;
};

// Builds the description into a bundle, loads it as the host program does and asks the route between two
// places, by name, and its instructions.
Walk walk(const std::string& description, const std::string& from, const std::string& to, bool fastest)
{
    Walk result;
    TempDir dir;
    QxVenueDescription venue;
    std::string error;
    EXPECT_TRUE(venue.parse(description, "venue.json", "", error)) << error;
    const std::string bundle = dir.file("config");
    EXPECT_TRUE(QxVenueBundleWriter::write(venue, bundle, error)) << error;
    std::unique_ptr<QxApplication::QxIApplication> application(
        QxApplication::QxIApplication::createApplicationNOHEAD());
    QxEngine::QxIEngine* engine = application->getEngine();
    testing::internal::CaptureStdout();
    const bool loaded =
        engine->getDatabase()->loadConfiguration(bundle + "/" + QxVenueBundleWriter::mscConfigFile, 0, "") &&
        engine->getDatabase()->selectDataset(0u);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    QxIMapModule* map = application->getMapModule();
    QxIRoutingSolver* solver = application->getRoutingModule()->getRoutingSolver();
    std::map<std::string, std::string> names;
    map->getPOINames(names);
    const auto place = [&](const std::string& name) {
        for (const auto& [id, placeName] : names)
            if (placeName == name)
                return solver->getRoutingNodeForPlaceID(id);
        ADD_FAILURE() << "no place " << name;
        return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>();
    };

    QxRoutingModule::QxIRouteRequestParameters request;
    request.mRequestType = fastest ? QxRoutingModule::QxIRouteRequestParameters::eFastest
                                   : QxRoutingModule::QxIRouteRequestParameters::eShortest;
    request.mOrigin = place(from);
    request.mDestinations.push_back(place(to));
    if (!request.mOrigin || !request.mDestinations.back())
        return result;
    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = solver->computeRoute(request);
    if (!route)
        return result;
    result.mFound = true;
    result.mLength = route->getLength();
    for (const QxRoutingModule::QxRouteLeg& leg : route->getLegs())
        for (const QxRoutingModule::QxRouteSegment& segment : leg.mSegments)
            result.mPoints.emplace_back(segment.mPosition.mXOrLongitude, segment.mPosition.mYOrLatitude);

    QxNavigationModule::QxINavigationRequestParameters asked;
    asked.mRoute = route;
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation =
        application->getNavigationModule()->computeNavigation(asked);
    EXPECT_TRUE(navigation);
    for (uint32_t i = 0; navigation && i < navigation->getNumberOfInstructions(); ++i) {
        const auto instruction = navigation->getInstruction(i);
        const std::vector<QxNavigationModule::QxNearPlace> near = instruction->getNearPlaces();
        result.mSteps.push_back({instruction->getManeuverType(), instruction->getLength(),
                                 instruction->getModality(),
                                 near.empty() ? std::string() : names[near.front().mPlaceID]});
    }
    return result;
}

std::vector<QxManeuverType> typesOf(const Walk& walk)
{
    std::vector<QxManeuverType> types;
    for (const Step& step : walk.mSteps)
        types.push_back(step.mType);
    return types;
}

bool passes(const Walk& walk, double x, double y)
{
    for (const auto& [px, py] : walk.mPoints)
        if (std::abs(px - x) < 1e-3 && std::abs(py - y) < 1e-3)
            return true;
    return false;
}

// One footpath line with three right-angle corners; West's point lies just west of its start, East's just
// south of its end, so that the walk between them bends only at the three corners.
const char* const kCorners = R"({
  "name": "Corners", "anchor": {"latitude": 46.5, "longitude": 6.6},
  "buildings": [{"id": "house", "floors": [
    {"id": "a", "color": "#ffffff", "outline": [0, 0, 40, 40],
     "rooms": [{"name": "West", "rect": [0, 8, 2, 12]}, {"name": "East", "rect": [8, 16, 12, 18]}],
     "paths": [[[2, 10], [30, 10], [30, 30], [10, 30], [10, 20]]]}]}]
})";

// An office walled all round, its nearest footpath point (15, 8) behind its south wall, its door in its east
// wall opening towards the footpath x = 24; the lobby south-east, open.
const char* const kDoor = R"({
  "name": "Door", "anchor": {"latitude": 46.5, "longitude": 6.6},
  "buildings": [{"id": "house", "floors": [
    {"id": "a", "color": "#ffffff", "outline": [0, 0, 40, 40],
     "rooms": [{"name": "Office", "rect": [10, 10, 20, 20]}, {"name": "Lobby", "rect": [30, 0, 40, 4]}],
     "areas": [{"kind": "wall", "rect": [10, 9.9, 20, 10.1]}, {"kind": "wall", "rect": [9.9, 10, 10.1, 20]},
               {"kind": "wall", "rect": [10, 19.9, 20, 20.1]}, {"kind": "wall", "rect": [19.9, 10, 20.1, 20]},
               {"kind": "door", "rect": [19.8, 16, 20.2, 17]}],
     "paths": [[[0, 8], [40, 8]], [[24, 8], [24, 30]]]}]}]
})";

// Three floors, stairs drawn flight by flight (a to b, b to c) landing at one point of b a few millimetres
// from its footpath, inside "Stairs A" on every floor; a lift beside them whose place lies nearer to the
// landings' footpath points than the stairs' own point does.
const char* const kClimb = R"({
  "name": "Climb", "anchor": {"latitude": 46.5, "longitude": 6.6},
  "buildings": [{"id": "house", "floors": [
    {"id": "a", "elevation": 0, "color": "#ffffff", "outline": [0, 0, 40, 20],
     "rooms": [{"name": "Start", "rect": [30, 2, 36, 8]}],
     "areas": [{"kind": "stairs", "name": "Stairs A", "rect": [2, 10, 14, 18]}, {"kind": "lift", "rect": [14, 12, 18, 16]}],
     "paths": [[[0, 9], [40, 9]]]},
    {"id": "b", "elevation": 4, "color": "#ffffff", "outline": [0, 0, 40, 20],
     "areas": [{"kind": "stairs", "name": "Stairs A", "rect": [2, 9, 14, 18]}, {"kind": "lift", "rect": [14, 12, 18, 16]}],
     "paths": [[[0, 9], [40, 9]]]},
    {"id": "c", "elevation": 8, "color": "#ffffff", "outline": [0, 0, 40, 20],
     "rooms": [{"name": "Goal", "rect": [30, 2, 36, 8]}],
     "areas": [{"kind": "stairs", "name": "Stairs A", "rect": [2, 10, 14, 18]}, {"kind": "lift", "rect": [14, 12, 18, 16]}],
     "paths": [[[0, 9], [40, 9]]]}]}],
  "connectors": [
    {"kind": "stairs", "stops": [{"floor": "a", "at": [13, 12]}, {"floor": "b", "at": [13, 9.004]}]},
    {"kind": "stairs", "stops": [{"floor": "b", "at": [13, 9.004]}, {"floor": "c", "at": [13, 12]}]},
    {"kind": "lift", "stops": [{"floor": "a", "at": [16, 14]}, {"floor": "b", "at": [16, 14]}, {"floor": "c", "at": [16, 14]}]}]
})";

} // namespace

// Each case a venue of its own showing one way the walk was told wrong: a footpath's corners read as one
// "go straight"; a room reached through its wall, the walk to and from the places left out of the length; a
// place asked as its own destination had no route; a climb through a floor "near Lift" with an empty step.
TEST(VenueRouteWalk, RoutesWalkLikePeople)
{
    struct Case
    {
        const char* mWhat;
        const char* mVenue;
        const char* mFrom;
        const char* mTo;
        bool mFastest;
        std::function<void(const Walk&)> mCheck;
    };
    const Case cases[] = {
        {"three corners of one line", kCorners, "West", "East", false,
         [](const Walk& walk) {
             EXPECT_EQ(typesOf(walk),
                       (std::vector<QxManeuverType>{eTurnLeft, eTurnLeft, eTurnLeft, eGoStraight, eEnd}));
             // From West's point (1, 10) to East's (10, 17): 1 + 28 + 20 + 20 + 10 + 3.
             EXPECT_NEAR(walk.mLength, 82.0, 1e-3);
             if (walk.mSteps.size() == 5) {
                 EXPECT_NEAR(walk.mSteps[0].mLength, 29.0, 1e-3);
                 EXPECT_NEAR(walk.mSteps[3].mLength, 13.0, 1e-3);
             }
         }},
        {"through the office's door", kDoor, "Office", "Lobby", false,
         [](const Walk& walk) {
             // Office (15, 15) to its door (20, 16.5), out to (24, 16.5), down to (24, 8), along to (35, 8),
             // into the lobby (35, 2).
             EXPECT_TRUE(passes(walk, 15, 15));
             EXPECT_TRUE(passes(walk, 20, 16.5));
             EXPECT_TRUE(passes(walk, 24, 16.5));
             EXPECT_FALSE(passes(walk, 15, 8)) << "through the wall";
             EXPECT_TRUE(passes(walk, 35, 2));
             EXPECT_NEAR(walk.mLength, std::hypot(5.0, 1.5) + 4 + 8.5 + 11 + 6, 1e-3);
             double told = 0.0;
             for (const Step& step : walk.mSteps)
                 told += step.mLength;
             EXPECT_NEAR(told, walk.mLength, 1e-3);
         }},
        {"from a place to itself", kCorners, "West", "West", false,
         [](const Walk& walk) {
             EXPECT_EQ(walk.mLength, 0.0);
             EXPECT_EQ(typesOf(walk), std::vector<QxManeuverType>{eEnd});
         }},
        {"up two floors, fastest", kClimb, "Start", "Goal", true,
         [](const Walk& walk) {
             int climbs = 0;
             for (const Step& step : walk.mSteps) {
                 EXPECT_NE(step.mModality, "lift");
                 EXPECT_FALSE(step.mType == eGoStraight && step.mLength < 0.05) << "an empty step";
                 if (step.mType == eGoUp) {
                     ++climbs;
                     EXPECT_EQ(step.mNear, "Stairs A");
                 }
             }
             EXPECT_EQ(climbs, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const Walk found = walk(c.mVenue, c.mFrom, c.mTo, c.mFastest);
        EXPECT_TRUE(found.mFound);
        if (found.mFound)
            c.mCheck(found);
    }
}
