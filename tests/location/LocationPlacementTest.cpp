// Where the host's fixes land on the sample venue's real map database, and which fed locations the acceptance
// chain passes on the run loop's virtual clock. The sample's floors (heights above the anchor, from the floors
// table): main-b1 -5.5..-0.5, main-0 -0.5..4.5, main-1 4.5..9.5, main-2 9.5 up, annex-0 and annex-1 beside
// them; main's footprint spans x -45..45, y -28..28 metres, the annex x 52..64, the site x -52..64, y -36..34.
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"
#include "support/SqlDatabase.h"
#include "support/TempDir.h"

#include "camera/ZQRSceneContext.h"
#include "foundation/QxPosition.h"
#include "framework/PlatformLocation.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRMapView.h"
#include "map/QxIMapModule.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/location/ZQRLocationAPIBridge.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// "building/floor", "outside", or "none" for no answer.
std::string sceneOf(const ZQRPosition* position)
{
    if (!position)
        return "none";
    const std::shared_ptr<const ZQRSceneContext>& scene = position->getScene();
    if (!scene || scene->isOutside())
        return "outside";
    return *scene->getBuildingID() + "/" + *scene->getFloorID();
}

std::shared_ptr<ZQRPositionUtils> positionUtils(const SampleVenueMap& map)
{
    const auto controller = map.component<ZQRUtilsController>();
    return controller ? controller->getMPositionUtils() : nullptr;
}

// A fix at venue metres (x east, y north of the anchor) and an altitude above the anchor.
platform::Location fixAt(const SampleVenueMap& map, double x, double y, double altitude, double verticalAccuracy)
{
    const std::shared_ptr<ZQRPositionUtils> utils = positionUtils(map);
    const QxEngine::QxPosition geo = utils->geoConvertToWGS84(utils->newPositionInSceneLon(x, y, 0.0));
    platform::Location fix;
    fix.latitude = geo.mYOrLatitude;
    fix.longitude = geo.mXOrLongitude;
    fix.altitude = altitude;
    fix.horizontalAccuracy = 4.0;
    fix.verticalAccuracy = verticalAccuracy;
    fix.course = 30.0;
    return fix;
}

float upperHeight(const SampleVenueMap& map, const std::string& floor)
{
    float lower = 0.0f, upper = 0.0f;
    EXPECT_TRUE(positionUtils(map)->getMQxMapModule()->getHeightRange(floor, lower, upper)) << floor;
    return upper;
}

struct PlacementCase
{
    const char* what;
    double x, y, altitude, verticalAccuracy;
    const char* expected;
};

// Places every case with both create operations: the same scene from each, the fix's latitude and longitude,
// altitude 0 whatever the fix's, and the fix's course and horizontal accuracy on the location.
void expectPlacements(SampleVenueMap& map, const std::vector<PlacementCase>& cases)
{
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Location fix = fixAt(map, c.x, c.y, c.altitude, c.verticalAccuracy);
        const std::shared_ptr<ZQRPosition> position = map.view().createPositionFromLocation(fix);
        const std::shared_ptr<ZQRLocation> location = map.view().createLocationFromLocation(fix);
        EXPECT_EQ(sceneOf(position.get()), c.expected);
        EXPECT_EQ(sceneOf(location ? location->getPosition() : nullptr), c.expected);
        if (!position || !location)
            continue;
        EXPECT_EQ(position->getAltitude(), 0.0);
        EXPECT_NEAR(position->getLatitude(), fix.latitude, 1e-12);
        EXPECT_NEAR(position->getLongitude(), fix.longitude, 1e-12);
        EXPECT_EQ(location->getBearing(), fix.course);
        EXPECT_EQ(location->getAccuracy(), fix.horizontalAccuracy);
    }
}

} // namespace

class LocationPlacement : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        msMap = new SampleVenueMap();
        ASSERT_TRUE(msMap->load());
    }
    static void TearDownTestSuite()
    {
        delete msMap;
        msMap = nullptr;
    }
    void SetUp() override { ASSERT_NE(msMap, nullptr); }

    static SampleVenueMap* msMap;
};

SampleVenueMap* LocationPlacement::msMap = nullptr;

// The edge table of placement on a venue with an outside and two buildings: a fix without measured altitude
// (vertical accuracy exactly -1) lies outside, any other negative accuracy runs the floor and building
// placements; the floor query takes strict heights, the building placement inclusive ones; a height no floor
// of the building has gives the building's default scene; the site around the buildings is outside, and a
// fix off the map is placed nowhere.
TEST_F(LocationPlacement, FixesLandOnTheFloorOfTheirHeightInsideTheBuildingThatHoldsThem)
{
    const double topOfMain = upperHeight(*msMap, "main-2");
    expectPlacements(*msMap, {
                                 {"a room of the ground floor", 0.0, -20.0, 2.0, 3.0, "main/main-0"},
                                 {"the first floor above it", 0.0, -20.0, 7.0, 3.0, "main/main-1"},
                                 {"the basement", 0.0, -20.0, -3.0, 3.0, "main/main-b1"},
                                 {"the annex's ground floor", 58.0, 0.0, 2.0, 3.0, "annex/annex-0"},
                                 {"altitude unmeasured", 0.0, -20.0, 7.0, -1.0, "outside"},
                                 {"accuracy -1.5 is no unmeasured altitude", 0.0, -20.0, 7.0, -1.5, "main/main-1"},
                                 {"the top of the top floor", 0.0, -20.0, topOfMain, 3.0, "main/main-2"},
                                 {"above every floor of main", 0.0, -20.0, 60.0, 3.0, "main/main-0"},
                                 {"the site between the buildings", 48.5, 0.0, 0.0, 3.0, "outside"},
                                 {"off the map", 2000.0, 2000.0, 2.0, 3.0, "none"},
                                 {"off the map, altitude unmeasured", 2000.0, 2000.0, 2.0, -1.0, "none"},
                             });
}

// The upper height of a floor is outside it for the floor query (strict) and inside it for the building's
// floors (inclusive): the floor-geofence placement finds nothing there, the building placement the top floor.
TEST_F(LocationPlacement, AFloorsUpperHeightIsOutsideForTheFloorQueryAndInsideForTheBuilding)
{
    const auto bridge = msMap->component<ZQRLocationAPIBridge>();
    ASSERT_NE(bridge, nullptr);
    const platform::Location fix = fixAt(*msMap, 0.0, -20.0, upperHeight(*msMap, "main-2"), 3.0);
    const QxEngine::QxPosition position(fix.longitude, fix.latitude, fix.altitude);
    const std::optional<ZQRPosition> byFloor = bridge->createPositionUsingFloorGeofence(position);
    const std::optional<ZQRPosition> byBuilding = bridge->createPositionUsingBuildingGeofence(position);
    EXPECT_EQ(sceneOf(byFloor ? &*byFloor : nullptr), "none");
    EXPECT_EQ(sceneOf(byBuilding ? &*byBuilding : nullptr), "main/main-2");
    // Two buildings and an outside: the single-building placement never applies.
    const std::optional<ZQRPosition> single = bridge->createPositionForSingleBuilding(position);
    EXPECT_FALSE(single.has_value());
}

// The sample as a venue of one building without outside (the annex and the global layer taken out of its
// layout), with a gap of a metre and a half between main-0 and main-1 in its floors table: a fix in the gap
// inside main's footprint takes main's default scene; on the site beside main, outside every building's
// geofence, a fix takes main's floor of its height, or the venue's default scene at no floor's height; an
// unmeasured altitude gives the default scene too, since there is no outside.
TEST(LocationPlacementWithoutOutside, OneBuildingPlacesFixesBesideItByHeightAndGapsTakeTheDefaultScene)
{
    TempDir dir;
    const std::string mapPath = dir.file("map");
    std::filesystem::copy(SampleVenueMap::samplePath(), mapPath, std::filesystem::copy_options::recursive);
    const std::string config = mapPath + "/config";
    ASSERT_TRUE(writeSqlDatabase(config + "/map.db", "UPDATE floors SET zmin = 6.0 WHERE name = 'main-1';"));
    const std::string layoutPath = config + "/resources/qx_venue_layout.json";
    nlohmann::json layout = nlohmann::json::parse(std::ifstream(layoutPath));
    layout.erase("layer");
    layout["buildings"].erase("annex");
    std::ofstream(layoutPath) << layout.dump(2);

    SampleVenueMap map({640.0, 480.0}, mapPath);
    ASSERT_TRUE(map.load());
    expectPlacements(map, {
                              {"main's ground floor", 0.0, -20.0, 2.0, 3.0, "main/main-0"},
                              {"the gap above it", 0.0, -20.0, 5.0, 3.0, "main/main-0"},
                              {"main-1 above the gap", 0.0, -20.0, 7.0, 3.0, "main/main-1"},
                              {"beside main, basement height", -48.5, 0.0, -3.0, 3.0, "main/main-b1"},
                              {"beside main, first-floor height", -48.5, 0.0, 7.0, 3.0, "main/main-1"},
                              {"beside main, in the gap", -48.5, 0.0, 5.0, 3.0, "main/main-0"},
                              {"beside main, above every floor", -48.5, 0.0, 60.0, 3.0, "main/main-0"},
                              {"altitude unmeasured", -48.5, 0.0, -3.0, -1.0, "main/main-0"},
                          });
    // The gap's fix in main comes from the building placement (its default scene), not from the floor query.
    const auto bridge = map.component<ZQRLocationAPIBridge>();
    const platform::Location gap = fixAt(map, 0.0, -20.0, 5.0, 3.0);
    const QxEngine::QxPosition position(gap.longitude, gap.latitude, gap.altitude);
    EXPECT_FALSE(bridge->createPositionUsingFloorGeofence(position).has_value());
    const std::optional<ZQRPosition> byBuilding = bridge->createPositionUsingBuildingGeofence(position);
    EXPECT_EQ(sceneOf(byBuilding ? &*byBuilding : nullptr), "main/main-0");
}

// Before dataset selection the bridge is not ready: nothing is placed and updates post nothing. Once it is,
// a null location is posted as it is, past the acceptance chain: right after an accepted location (where the
// chain would refuse anything for a second) it still goes out, and the chain's memory is unchanged by it.
TEST(LocationBridge, NothingBeforeDatasetSelectionAndAnEmptyLocationSkipsTheChain)
{
    SampleVenueMap map;
    SignalLog log(&map.view(), {"LocationData"}, [](const ZQRSignal& signal) {
        const auto& data = static_cast<const ZQRLocationDataSignal&>(signal);
        return std::string(data.getMLocation() ? sceneOf(data.getMLocation()->getPosition()) : "empty");
    });
    map.view().setMapPath(SampleVenueMap::samplePath());
    map.view().loadMap();
    ASSERT_NE(map.component<ZQRLocationAPIBridge>(), nullptr);
    EXPECT_FALSE(map.component<ZQRLocationAPIBridge>()->getMIsUpdateLocationReady());
    platform::Location early;
    early.latitude = 46.5191;
    early.longitude = 6.6323;
    early.verticalAccuracy = 3.0;
    EXPECT_EQ(map.view().createPositionFromLocation(early), nullptr);
    EXPECT_EQ(map.view().createLocationFromLocation(early), nullptr);
    const auto outside = std::make_shared<const ZQRLocation>(ZQRPosition(46.5191, 6.6323, 0.0), -1.0, 5.0);
    map.view().updateLocation(outside);
    map.view().updateLocation(nullptr);
    ASSERT_TRUE(map.waitForState(ZQRStateClass::eMap));
    EXPECT_EQ(log.take(), Strings{});

    const std::shared_ptr<ZQRLocation> first =
        map.view().createLocationFromLocation(fixAt(map, 0.0, -20.0, 2.0, 3.0));
    const std::shared_ptr<ZQRLocation> second =
        map.view().createLocationFromLocation(fixAt(map, 5.0, -20.0, 2.0, 3.0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    map.view().updateLocation(first);
    map.view().updateLocation(nullptr);
    map.advance(0.0);
    EXPECT_EQ(log.take(), (Strings{"LocationData main/main-0", "LocationData empty"}));
    // Half a second after the first: still refused by the frequency, which the empty location did not reset.
    map.advance(0.5);
    map.view().updateLocation(second);
    map.advance(0.6);
    map.view().updateLocation(second);
    map.advance(0.0);
    EXPECT_EQ(log.take(), Strings{"LocationData main/main-0"});
}

// The acceptance chain's edge table on the virtual clock, each step a time since the step before and a
// location (the same place, or beside it, or off the map, with a bearing): at most one update a second, more
// than a second apart, measured on the run loop's monotonic clock; no update equal to the last accepted one
// (bearings within 0.0001); none off the map, though one off the map becomes the last accepted location all
// the same; and a wall clock set back an hour blocks nothing.
TEST(LocationAcceptance, OneUpdateASecondNoRepeatsNothingOffTheMapWhateverTheWallClockSays)
{
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    SignalLog log(&map.view(), {"LocationData"});
    const std::shared_ptr<ZQRLocation> here =
        map.view().createLocationFromLocation(fixAt(map, 0.0, -20.0, 2.0, 3.0));
    const std::shared_ptr<ZQRLocation> there =
        map.view().createLocationFromLocation(fixAt(map, 6.0, -20.0, 2.0, 3.0));
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    const auto turned = [&](double bearing) {
        return std::make_shared<const ZQRLocation>(*here->getPosition(), bearing, here->getAccuracy());
    };
    const auto offTheMap = std::make_shared<const ZQRLocation>(
        ZQRPosition(47.5, 7.5, 0.0, here->getPosition()->getScene()), 0.0, 4.0);
    const std::chrono::hours setBack(-1);

    const struct
    {
        const char* what;
        double after;
        std::shared_ptr<const ZQRLocation> location;
        bool wallSetBack;
        bool accepted;
    } steps[] = {
        {"the first after dataset selection", 2.0, here, false, true},
        {"another, 0.5 s later", 0.5, there, false, false},
        {"another, exactly 1.0 s after the first", 0.5, there, false, false},
        {"another, just over 1.0 s after the first", 0.001, there, false, true},
        {"the same again, 2 s later", 2.0, there, false, false},
        {"another, 0.5 s after the refused repeat", 0.5, here, false, false},
        {"bearing 30.00005 after 30", 2.0, turned(here->getBearing() + 0.00005), false, true},
        {"bearing 30 after 30.00005", 2.0, turned(here->getBearing()), false, false},
        {"bearing 30.001 after 30.00005", 2.0, turned(here->getBearing() + 0.001), false, true},
        {"off the map", 2.0, offTheMap, false, false},
        {"the previous accepted one, after the off-map one", 2.0, turned(here->getBearing() + 0.001), false, true},
        {"another, with the wall clock set back an hour", 1.5, there, true, true},
        {"another, a second and a half later", 1.5, here, false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.wallSetBack)
            platform::VirtualClock::stepWall(setBack);
        map.advance(step.after);
        map.view().updateLocation(step.location);
        map.advance(0.0);
        EXPECT_EQ(log.take().size(), step.accepted ? 1u : 0u);
    }
}
