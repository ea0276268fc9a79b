// The sample bundle's map database read end to end the way the map reads it: the application opens it as
// the bundle database when the configuration loads, and the map databases' readers find every floor, place
// and shape that the venue's description has. The description is read as JSON here, not through the
// builder, so that a fault shared by the writer and the readers shows.
#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "map/QxBundleDatabase.h"
#include "map/QxFloorDAO.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapShapeDAO.h"
#include "map/QxMapShapeRecord.h"
#include "map/QxPoiDAO.h"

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
    // that are places, an unnamed one taking its category's name; the layers of the configuration.
    std::vector<std::vector<std::string>> floors;
    const nlohmann::json venue = nlohmann::json::parse(readText(QX_SAMPLE_VENUE));
    std::map<std::string, std::string> categoryNames;
    for (const auto& category : venue.value("categories", nlohmann::json::array()))
        categoryNames[category["id"]] = category["name"];
    const std::set<std::string> placeKinds = {"room", "stairs", "lift", "toilets"};
    for (const auto& building : venue["buildings"])
        for (const auto& floor : building["floors"]) {
            floors.emplace_back();
            for (const auto& room : floor.value("rooms", nlohmann::json::array()))
                floors.back().push_back(room["name"].get<std::string>());
            for (const auto& area : floor.value("areas", nlohmann::json::array()))
                if (placeKinds.count(area.value("kind", "room")))
                    floors.back().push_back(area.contains("name") ? area["name"].get<std::string>()
                                                                  : categoryNames.at(area["category"]));
        }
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

        // Floors: one per layer, named after it, stacked in the description's order.
        ASSERT_NE(map.getFloorDAO(), nullptr);
        std::map<uint32_t, QxFloorDAO::Floor> floorRecords;
        map.getFloorDAO()->readFloors(floorRecords);
        ASSERT_EQ(floorRecords.size(), layers.size());
        std::map<std::string, int32_t> floorIDs;
        float below = -1e9f;
        for (const std::string& name : layers) {
            QxFloorDAO::Floor floor;
            ASSERT_TRUE(map.getFloorDAO()->getFloorByName(name, floor)) << name;
            EXPECT_LT(floor.mZMin, floor.mZMax) << name;
            EXPECT_GE(floor.mZMin, below) << name;
            below = floor.mZMax;
            floorIDs[name] = floor.mID;
        }

        // Places: every room, on its floor, by name; nothing else.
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

        // Shapes: every place has one, and every shape belongs to a place.
        ASSERT_NE(map.createMapShapeDAO(), nullptr);
        std::vector<QxMapShapeRecord> shapes;
        ASSERT_TRUE(map.createMapShapeDAO()->getAllShapes(shapes));
        std::set<std::string> shaped;
        for (const QxMapShapeRecord& shape : shapes) {
            EXPECT_EQ(pois.count(shape.mPoiID), 1u) << shape.mPoiID;
            EXPECT_FALSE(shape.mSpatialReference.empty()) << shape.mPoiID;
            shaped.insert(shape.mPoiID);
        }
        EXPECT_EQ(shaped.size(), pois.size());
        map.unloadMapData();
    }
    viewer->unloadConfiguration();
}
