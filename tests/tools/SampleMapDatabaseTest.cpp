// The sample bundle's map database read end to end the way the map reads it: the application opens it as
// the bundle database when the configuration loads, and the map databases' readers find every floor, place
// and shape that the venue's description has. The description is read as JSON here, not through the
// builder, so that a fault shared by the writer and the readers shows.
#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "foundation/QxPositionToolbox.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModuleImpl.h"
#include "map/QxPOIDescriptor.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxMapShapeDAO.h"
#include "mapdata/QxMapShapeRecord.h"
#include "mapdata/QxPoiDAO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(SampleMapDatabase, EveryFloorPlaceAndShapeOfTheDescriptionComesBackThroughTheReaders)
{
    const std::string config = std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml";
    // The floors of the description in order, with their places' names: the rooms, and the areas of kinds
    // that are places, an unnamed one without a name (none is made up); the layers of the configuration.
    // The site comes after the buildings' floors, and holds the places of the buildings and of the limits;
    // every floor and the site is a place of its own too, named like it.
    std::vector<std::vector<std::string>> floors;
    std::vector<double> elevations;
    const nlohmann::json venue = nlohmann::json::parse(readText(QX_SAMPLE_VENUE));
    const std::set<std::string> placeKinds = {"room", "stairs", "lift", "toilets"};
    std::vector<nlohmann::json> floorEntries;
    for (const auto& building : venue["buildings"])
        for (const auto& floor : building["floors"])
            floorEntries.push_back(floor);
    ASSERT_TRUE(venue.contains("site"));
    floorEntries.push_back(venue["site"]);
    size_t regions = 0;
    for (const auto& floor : floorEntries) {
        floors.emplace_back();
        elevations.push_back(floor.value("elevation", 0.0));
        for (const auto& room : floor.value("rooms", nlohmann::json::array()))
            floors.back().push_back(room["name"].get<std::string>());
        for (const auto& area : floor.value("areas", nlohmann::json::array()))
            if (placeKinds.count(area.value("kind", "room")))
                floors.back().push_back(area.value("name", ""));
        floors.back().push_back(floor["name"].get<std::string>());
        ++regions;
    }
    for (const auto& building : venue["buildings"])
        floors.back().push_back(building["name"].get<std::string>());
    floors.back().push_back("limits");
    regions += venue["buildings"].size() + 1;
    std::vector<std::string> layers;
    const std::string xml = readText(config);
    const std::string mark = "<layer name=\"";
    for (size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark, at + 1)) {
        const size_t start = at + mark.size();
        layers.push_back(xml.substr(start, xml.find('"', start) - start));
    }
    ASSERT_EQ(layers.size(), floors.size());

    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    QxEngine::QxViewer* viewer = application->getEngineContext()->getViewer();
    testing::internal::CaptureStdout();
    ASSERT_EQ(viewer->setupFromConfiguration(config, 0, ""), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(viewer->getLoadFailures().empty());
    QxBundleDatabase* bundle = application->getBundleDatabase();
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(bundle->getDatabase(), nullptr);
    {
        QxMapDatabases map(application.get());
        map.useDatabase(bundle->getDatabase());
        ASSERT_TRUE(map.isMapDataLoaded());

        // Floors: one per layer, named after it, its height band holding its slab.
        ASSERT_NE(map.getFloorDAO(), nullptr);
        std::map<uint32_t, QxFloorDAO::Floor> floorRecords;
        map.getFloorDAO()->readFloors(floorRecords);
        ASSERT_EQ(floorRecords.size(), layers.size());
        std::map<std::string, int32_t> floorIDs;
        for (size_t i = 0; i < layers.size(); ++i) {
            QxFloorDAO::Floor floor;
            ASSERT_TRUE(map.getFloorDAO()->getFloorByName(layers[i], floor)) << layers[i];
            EXPECT_LT(floor.mZMin, elevations[i]) << layers[i];
            EXPECT_GT(floor.mZMax, elevations[i]) << layers[i];
            floorIDs[layers[i]] = floor.mID;
        }

        // Places: every room, floor, building and the limits, on its floor, by name; nothing else.
        ASSERT_NE(map.createPoiDAO(), nullptr);
        std::map<std::string, QxPoiDAO::Poi> pois;
        ASSERT_TRUE(map.createPoiDAO()->getPois(pois));
        std::multiset<std::pair<int32_t, std::string>> expected, found;
        for (size_t i = 0; i < floors.size(); ++i)
            for (const std::string& room : floors[i])
                expected.insert({floorIDs[layers[i]], room});
        for (const auto& [id, poi] : pois) {
            EXPECT_EQ(id, poi.mPoiID);
            found.insert({int32_t(poi.mFloorID), poi.mName});
        }
        EXPECT_EQ(found, expected);

        // Shapes: every room's place has one, every shape belongs to a place, and the places that are no
        // rooms have none.
        ASSERT_NE(map.createMapShapeDAO(), nullptr);
        std::vector<QxMapShapeRecord> shapes;
        ASSERT_TRUE(map.createMapShapeDAO()->getAllShapes(shapes));
        std::set<std::string> shaped;
        for (const QxMapShapeRecord& shape : shapes) {
            EXPECT_EQ(pois.count(shape.mPoiID), 1u) << shape.mPoiID;
            EXPECT_FALSE(shape.mSpatialReference.empty()) << shape.mPoiID;
            shaped.insert(shape.mPoiID);
        }
        EXPECT_EQ(shaped.size() + regions, pois.size());
        map.unloadMapData();
    }
    viewer->unloadConfiguration();
}

// What placing a location on a floor asks of the map: the floors at a height and the geofences there, named
// after the floors (and the site, the global layer) and, on the site, after the buildings; the height bands
// of the layers; and the "limits" place that bounds the camera.
TEST(SampleMapDatabase, GeofencesNameTheFloorsSiteAndBuildingsAtAPosition)
{
    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    QxEngine::QxViewer* viewer = application->getEngineContext()->getViewer();
    testing::internal::CaptureStdout();
    ASSERT_EQ(viewer->setupFromConfiguration(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml", 0, ""), 0);
    testing::internal::GetCapturedStdout();
    auto* module = static_cast<QxMapModule::QxMapModuleImpl*>(application->getMapModule());
    ASSERT_NE(module, nullptr);
    ASSERT_NE(application->getBundleDatabase(), nullptr);
    module->getMapDatabases().useDatabase(application->getBundleDatabase()->getDatabase());
    const auto scene = [&](double x, double y, double z) {
        return QxEngine::QxPosition(x, y, z, application->getEngine()->getPositionToolbox()->getSceneSRS());
    };

    using Names = std::vector<std::string>;
    struct Case
    {
        const char* what;
        double x, y, z;
        const char* layer; // null: the floors at the position's height
        Names names;
    };
    const Case cases[] = {
        {"the centre's entrance at street level", 0, -20, 2, nullptr, {"main-0", "site", "main"}},
        {"in a shop of the basement", 30, -10, -3, nullptr, {"main-b1.4", "main-b1"}},
        {"the pavilion's upper floor", 56, 0, 6, nullptr, {"annex-1"}},
        {"on the site, between the buildings", 47, 3, 1, nullptr, {"site"}},
        {"outside the site", 100, 0, 1, nullptr, {}},
        {"the buildings on the site's layer, at any height", 56, 0, 50, "site", {"site", "annex"}},
        {"a floor's layer", 0, -20, 50, "main-0", {"main-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Names names;
        const bool found = c.layer ? module->getGeofencePlacesForPosition(scene(c.x, c.y, c.z), c.layer, names)
                                   : module->getGeofencePlacesForPosition(scene(c.x, c.y, c.z), names);
        EXPECT_EQ(found, !c.names.empty());
        EXPECT_EQ(names, c.names);
    }

    // Each band from half a metre under its slab to half a metre under the next one up.
    struct Band
    {
        const char* layer;
        float zmin, zmax;
    };
    for (const Band& band :
         {Band{"main-b1", -5.5f, -0.5f}, Band{"main-0", -0.5f, 4.5f}, Band{"main-2", 9.5f, 13.5f},
          Band{"annex-1", 4.0f, 8.0f}, Band{"site", -0.7f, 3.3f}}) {
        float zmin = 0.0f, zmax = 0.0f;
        EXPECT_TRUE(module->getHeightRange(band.layer, zmin, zmax)) << band.layer;
        EXPECT_FLOAT_EQ(zmin, band.zmin) << band.layer;
        EXPECT_FLOAT_EQ(zmax, band.zmax) << band.layer;
    }

    QxMapModule::QxPOIDescriptor limits;
    ASSERT_TRUE(module->getPOIDescriptor("limits", limits));
    EXPECT_EQ(limits.mLayerName, "site");
    EXPECT_EQ(limits.mBoundingPositions.size(), 4u);
    QxMapModule::QxPOIDescriptor building;
    ASSERT_TRUE(module->getPOIDescriptor("main", building));
    EXPECT_EQ(building.mLayerName, "site");
    viewer->unloadConfiguration();
}
