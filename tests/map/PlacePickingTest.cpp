#include "ConfiguredMap.h"

#include "application/QxEngineImpl.h"
#include "foundation/QxPositionToolbox.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "map/QxPlaceCallback.h"
#include "objects/QxQueryContext.h"
#include "picking/QxPickResult.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes each place it hears as "<place ID> <x>,<y>,<z> <system>", the system named by the caller.
class RecordingCallback : public QxMapModule::QxPlaceCallback
{
public:
    explicit RecordingCallback(std::function<std::string(const QxEngine::QxSRS*)> systemName)
        : QxPlaceCallback(nullptr), mSystemName(std::move(systemName))
    {}
    void onPlaceSelected(const std::string& placeID, const QxEngine::QxPosition& position) override
    {
        std::ostringstream text;
        text << placeID << " " << position.mXOrLongitude << "," << position.mYOrLatitude << ","
             << position.mZOrAltitude << " " << mSystemName(position.mSRS.get());
        mHeard.push_back(text.str());
    }
    std::function<std::string(const QxEngine::QxSRS*)> mSystemName;
    std::vector<std::string> mHeard;
};

const char* const sPickMap = "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
                             "INSERT INTO tableVersions VALUES('pois', 2);"
                             "CREATE TABLE pois(poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);"
                             "INSERT INTO pois VALUES('S1', 1, 0, 'Bakery', '');"
                             "INSERT INTO pois VALUES('S2', 1, 0, 'Books', '');"
                             "INSERT INTO pois VALUES('S3', 2, 0, 'Cafe', '');"
                             "INSERT INTO pois VALUES('', 2, 0, 'Nameless', '');"
                             "CREATE TABLE mapShapes(ID INTEGER, poiID TEXT, spatialReference TEXT);"
                             "INSERT INTO mapShapes VALUES(1, 'S1', 'floor1/3/17');"
                             "INSERT INTO mapShapes VALUES(2, 'S2', 'floor1/3/18/3-8');"
                             "INSERT INTO mapShapes VALUES(3, 'S3', 'floor2/0/0');"
                             "INSERT INTO mapShapes VALUES(4, '', 'floor2/0/1');";

class PlacePickingTest : public ::testing::Test
{
protected:
    PlacePickingTest()
    {
        map.load(sPickMap, "",
                 "<dataset name=\"venue\"><layer name=\"floor1\" type=\"QxEmptyLayer\"/>"
                 "<layer name=\"floor2\" type=\"QxEmptyLayer\"/></dataset>");
        EXPECT_EQ(map.viewer().loadDataset(0), 0);
        QxEngine::QxLayerManager& layers = *map.application().getEngineImpl()->getLayerManager();
        floor1 = layers.editLayer("floor1");
        floor2 = layers.editLayer("floor2");
        EXPECT_TRUE(floor1 && floor2);
        // The first floor stands 4 above the scene's origin: positions in it are 4 lower.
        QxEngine::QxPositionToolbox& toolbox = *map.application().getEngineContext()->getPositionToolbox();
        floor1->setPosition(QxEngine::QxPosition(0, 0, 4, toolbox.getSceneSRS()), true);
        QxUpdateVisitor update(*map.viewer().getTagMap(), map.viewer().getCamera());
        update.setCullingEnabled(false);
        update.beginFrame();
        map.viewer().getSceneRoot()->accept(update);
        map.mapDatabases().setPlaceCallback(&callback);
    }
    ~PlacePickingTest() override { map.mapDatabases().setPlaceCallback(nullptr); }

    QxNode& floor1Node() { return *floor1->getHostedPrivate()->getLayer()->editNode(); }
    QxSpatialTag tag(const std::string& name) { return map.viewer().getTagMap()->getOrCreateTag(name); }

    std::string systemName(const QxEngine::QxSRS* srs)
    {
        if (srs == floor1->getSRS().get())
            return "floor1";
        if (srs == floor2->getSRS().get())
            return "floor2";
        QxEngine::QxPositionToolbox* toolbox = map.application().getEngineContext()->getPositionToolbox();
        return srs == toolbox->getSceneSRS().get() ? "scene" : "other";
    }

    // Picks the node at (1, 2, 5) in the scene; what the callback heard.
    std::vector<std::string> pick(QxSpatial& node, int drawable = 0, int triangle = -1)
    {
        callback.mHeard.clear();
        QxEngine::QxPickHit hit;
        hit.mNode = &node;
        hit.mGeometryIndex = drawable;
        hit.mPrimitiveIndex = triangle;
        hit.mPoint = QxVec3f(1, 2, 5);
        map.mapDatabases().handlePick(hit);
        return callback.mHeard;
    }

    ConfiguredMap map;
    QxEngine::QxRefPtr<QxEngine::QxLayer> floor1;
    QxEngine::QxRefPtr<QxEngine::QxLayer> floor2;
    RecordingCallback callback{[this](const QxEngine::QxSRS* srs) { return systemName(srs); }};
};

} // namespace

// A map shape is found by "<layer>/<part>/<first element + drawable>[/<triangle>]" and reported at the hit
// point in its layer's system; a shape that names no place reports nothing, even when the drawable also
// carries an ID to query.
TEST_F(PlacePickingTest, MapShapesAreFoundByTheirSpatialReference)
{
    struct Case
    {
        const char* what;
        const char* layer; // whose name tag the context carries
        uint32_t part;
        uint32_t firstElement;
        int drawable;
        int triangle;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"floor1/3/17", "floor1", 3, 10, 7, -1, {"S1 1,2,1 floor1"}},
        {"floor1/3/18/2: the triangle within the stored range 3-8", "floor1", 3, 10, 8, 2, {"S2 1,2,1 floor1"}},
        {"floor1/3/18/3: beyond the stored range", "floor1", 3, 10, 8, 3, {}},
        {"floor2/0/0", "floor2", 0, 0, 0, -1, {"S3 1,2,5 floor2"}},
        {"floor2/0/1: a shape of no place", "floor2", 0, 0, 1, -1, {}},
        {"floor1/3/20: no shape", "floor1", 3, 10, 10, -1, {}},
        {"a layer tag no layer has", "elsewhere", 3, 10, 7, -1, {}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxNode> node(new QxNode());
        node->setContext(tag("spatialReference"),
                         new QxSpatialReferenceContext(tag(std::string("layer::") + c.layer).getValue(), c.part,
                                                       c.firstElement));
        // Were the shape's spatial reference not the way, this would report P9.
        node->setContext(tag("query"), new QxQueryContext({{"Qx3DModule::QxPoint", ""}, {"ID", "P9"}}));
        node->setTag(tag("notifypoiselectedonclick"), true);
        EXPECT_EQ(pick(*node, c.drawable, c.triangle), c.heard) << c.what;
    }

    // Without a place callback nothing is looked up.
    map.mapDatabases().setPlaceCallback(nullptr);
    QxRefPtr<QxNode> node(new QxNode());
    node->setContext(tag("spatialReference"),
                     new QxSpatialReferenceContext(tag("layer::floor1").getValue(), 3, 10));
    EXPECT_TRUE(pick(*node, 7).empty());
}

// Any other object gives the nearest "ID" of a query context from the hit node up; it is told only when the
// node that gave it is tagged to notify, at the hit point in the system of the first layer above it.
TEST_F(PlacePickingTest, OtherObjectsAreFoundByTheIDTheyOrTheirAncestorsCarry)
{
    struct Level
    {
        const char* id; // null: no query context
        bool notify;
    };
    struct Case
    {
        const char* what;
        std::vector<Level> chain; // the hit node first, then its ancestors
        bool inFloor1;            // the top of the chain hangs under the first floor's layer node
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a point tagged to notify", {{"P1", true}}, true, {"P1 1,2,1 floor1"}},
        {"a point not tagged, nor its ancestors", {{"P1", false}, {nullptr, false}}, true, {}},
        {"a group gives the ID and the tag", {{nullptr, false}, {"P2", true}}, true, {"P2 1,2,1 floor1"}},
        {"the nearest ID wins", {{"P3", true}, {"P4", true}}, true, {"P3 1,2,1 floor1"}},
        {"an empty ID is not a place: the walk goes on", {{"", true}, {"P5", false}}, true, {"P5 1,2,1 floor1"}},
        {"an ancestor's tag does not make a found ID notify", {{"P6", false}, {"P7", true}}, true, {}},
        {"under no layer the position stays in the scene",
         {{"P8", true}, {nullptr, false}},
         false,
         {"P8 1,2,5 scene"}},
        {"no ID up to the root", {{nullptr, true}, {nullptr, true}}, true, {}},
    };
    for (const Case& c : cases) {
        std::vector<QxRefPtr<QxNode>> chain;
        for (const Level& level : c.chain) {
            QxRefPtr<QxNode> node(new QxNode());
            if (level.id)
                node->setContext(tag("query"),
                                 new QxQueryContext({{"Qx3DModule::QxPoint", ""}, {"ID", level.id}}));
            if (level.notify)
                node->setTag(tag("notifypoiselectedonclick"), true);
            if (!chain.empty())
                node->addChild(chain.back().get());
            chain.push_back(node);
        }
        if (c.inFloor1)
            floor1Node().addChild(chain.back().get());
        EXPECT_EQ(pick(*chain.front()), c.heard) << c.what;
        if (c.inFloor1)
            floor1Node().removeChild(chain.back().get());
    }
}
