#include "map/MapModuleFixture.h"

#include "application/QxEngineContextImpl.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxGradientLayer.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxSpotUpdater.h"
#include "map/QxColorFromHexCode.h"
#include "map/QxIPlaceListener.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxMapModeHandler.h"
#include "map/QxPlaceCallback.h"
#include "modes/QxModeManager.h"
#include "scene/QxEngineLayer.h"
#include "tiles/QxQuadtreeLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Listener = QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>;

// Writes "<name> selected <place> <x>" and "<name> loaded" into a shared log, checks the application it is
// given, and may act on the module while it is told.
class PlaceRecorder : public QxMapModule::QxIPlaceListener
{
public:
    PlaceRecorder(std::string name, std::vector<std::string>& log, QxApplication::QxIApplication* application)
        : mName(std::move(name)), mLog(log), mApplication(application)
    {}
    void notifyPlaceSelected(QxApplication::QxIApplication& application, const std::string& placeID,
                             const QxEngine::QxPosition& position) override
    {
        EXPECT_EQ(&application, mApplication);
        mLog.push_back(mName + " selected " + placeID + " " + std::to_string(int(position.mXOrLongitude)));
        if (mOnNotify)
            mOnNotify();
    }
    void notifyMapDatabaseLoaded(QxApplication::QxIApplication& application) override
    {
        EXPECT_EQ(&application, mApplication);
        mLog.push_back(mName + " loaded");
        if (mOnNotify)
            mOnNotify();
    }

    std::string mName;
    std::vector<std::string>& mLog;
    QxApplication::QxIApplication* mApplication;
    std::function<void()> mOnNotify;
};

const char* const mscPlaces = R"(
CREATE TABLE tableVersions (tableName TEXT, version INTEGER);
INSERT INTO tableVersions VALUES ('pois', 2), ('floors', 1);
CREATE TABLE pois (poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);
INSERT INTO pois VALUES ('S1', 1, 0, 'Bakery', ''), (NULL, 1, 0, 'nameless', ''), ('S2', 2, 0, 'Books', '');
CREATE TABLE floors (ID INTEGER, name TEXT, zmin REAL, zmax REAL);
INSERT INTO floors VALUES (1, 'Ground', -1, 4), (2, 'First', 5, 9);
)";

} // namespace

// The application makes the module with a configuration and deletes it with the configuration; the module
// makes its map mode current, which keeps the configuration's initial mode (unknown here) from applying.
TEST(MapModule, LivesWithTheConfigurationAndMakesTheMapModeCurrent)
{
    MapModuleFixture fixture(mscPlaces);
    QxApplication::QxApplicationImpl& application = fixture.application();
    QxEngine::QxModeManager& modes = *application.getEngineContext()->getModeManager();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QxIMapModule* module = application.getMapModule();
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(application.getModule("Map"), static_cast<void*>(module));
        EXPECT_EQ(module->getName(), "Map");
        EXPECT_EQ(&module->getName(), &fixture.module()->getName());
        EXPECT_EQ(fixture.mapDatabases().getPlaceCallback(), &fixture.module()->getPlaceCallback());

        QxEngine::QxModeHandler* mode = modes.getMode("mapMode");
        ASSERT_NE(dynamic_cast<QxMapModeHandler*>(mode), nullptr);
        EXPECT_EQ(modes.getCurrentModeName(), "mapMode");
        testing::internal::CaptureStdout();
        ASSERT_EQ(fixture.viewer().loadDataset(0), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(modes.getCurrentMode(), mode);
        EXPECT_EQ(log.find("initial mode"), std::string::npos) << log;
        EXPECT_TRUE(fixture.viewer().getLoadFailures().empty());

        fixture.viewer().unloadConfiguration();
        EXPECT_EQ(application.getMapModule(), nullptr);
        EXPECT_EQ(modes.getMode("mapMode"), nullptr);
        fixture.configure();
    }
    // A module still there when the application goes leaves with it.
    fixture.mApplication.reset();
}

// Listeners are held once each, in order; a notification reaches exactly the listeners there were when it
// started, even one that leaves during it (the module's copy keeps it alive), and a tapped place reaches
// them through the map databases' place callback.
TEST(MapModule, PlaceListenersHeardOnceOverACopyOfTheList)
{
    MapModuleFixture fixture(mscPlaces);
    QxMapModule::QxMapModuleImpl& module = *fixture.module();
    std::vector<std::string> log;
    QxApplication::QxIApplication* application = &fixture.application();
    Listener a(new PlaceRecorder("a", log, application));
    Listener b(new PlaceRecorder("b", log, application));
    Listener c(new PlaceRecorder("c", log, application));
    // Held by the module alone: it leaves during its own call.
    auto* leaving = new PlaceRecorder("leaving", log, application);
    leaving->mOnNotify = [&] {
        module.removePlaceListener(Listener(leaving));
        module.addPlaceListener(c);
        module.removePlaceListener(b);
    };

    module.addPlaceListener(a);
    module.addPlaceListener(nullptr);
    module.addPlaceListener(Listener(leaving));
    module.addPlaceListener(a);
    module.addPlaceListener(b);
    module.removePlaceListener(nullptr);
    module.removePlaceListener(Listener(new PlaceRecorder("stranger", log, application)));
    EXPECT_EQ(a->getNbReferences(), 2);

    QxMapModule::QxPlaceCallback* callback = fixture.mapDatabases().getPlaceCallback();
    ASSERT_NE(callback, nullptr);
    callback->onPlaceSelected("S1", fixture.scene(7, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"a selected S1 7", "leaving selected S1 7", "b selected S1 7"}));

    log.clear();
    module.notifyPlaceSelected("S2", fixture.scene(3, 0, 0));
    module.notifyMapDatabaseLoaded();
    EXPECT_EQ(log, (std::vector<std::string>{"a selected S2 3", "c selected S2 3", "a loaded", "c loaded"}));

    // Only the module's references go with it.
    fixture.viewer().unloadConfiguration();
    EXPECT_EQ(a->getNbReferences(), 1);
    EXPECT_EQ(c->getNbReferences(), 1);
}

// A listener added before the layers are built hears of them when they are; one added afterwards is told
// at once, once.
TEST(MapModule, ListenersLearnOfTheBuiltLayersWhenEverTheyCome)
{
    MapModuleFixture fixture(mscPlaces);
    QxMapModule::QxMapModuleImpl& module = *fixture.module();
    std::vector<std::string> log;
    Listener early(new PlaceRecorder("early", log, &fixture.application()));
    Listener late(new PlaceRecorder("late", log, &fixture.application()));

    module.addPlaceListener(early);
    EXPECT_TRUE(log.empty());
    fixture.mapDatabases().getLayerBuilder().buildMapLayers();
    ASSERT_TRUE(fixture.mapDatabases().isMapLayersBuilt());
    module.notifyMapDatabaseLoaded();
    EXPECT_EQ(log, std::vector<std::string>{"early loaded"});

    log.clear();
    module.addPlaceListener(late);
    module.addPlaceListener(late);
    module.addPlaceListener(early);
    EXPECT_EQ(log, std::vector<std::string>{"late loaded"});

    log.clear();
    fixture.mapDatabases().getLayerBuilder().clearMapLayers();
    module.addPlaceListener(Listener(new PlaceRecorder("cleared", log, &fixture.application())));
    EXPECT_TRUE(log.empty());
}

// Place IDs, names and levels come from the map database; without one every query answers nothing and
// leaves its outputs alone.
TEST(MapModule, PlacesNamesAndLevelsOfTheMapDatabase)
{
    MapModuleFixture fixture(mscPlaces);
    QxMapModule::QxMapModuleImpl& module = *fixture.module();

    std::vector<std::string> ids = {"stale"};
    module.getPlaceIDs(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"S1", "S2"}));

    std::string name = "unchanged";
    EXPECT_FALSE(module.getPlaceName("S9", name));
    EXPECT_EQ(name, "unchanged");
    module.setPlaceName("S9", "Florist");
    EXPECT_TRUE(module.getPlaceName("S9", name));
    EXPECT_EQ(name, "Florist");
    // The database's own names, whatever the host named: the row without an ID names no place.
    std::map<std::string, std::string> names = {{"stale", "Kiosk"}};
    module.setPlaceName("S1", "Patisserie");
    module.getPOINames(names);
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"S1", "Bakery"}, {"S2", "Books"}}));

    struct Case
    {
        double z;
        const char* level; // null: none
    };
    for (const Case& c : {Case{2.0, "Ground"}, Case{7.0, "First"}, Case{4.5, nullptr}}) {
        std::string level = "unchanged";
        EXPECT_EQ(module.getLevelNameForPosition(fixture.scene(0, 0, c.z), level), c.level != nullptr) << c.z;
        EXPECT_EQ(level, c.level ? c.level : "unchanged") << c.z;
    }
    float zmin = 0.0f;
    float zmax = 0.0f;
    EXPECT_TRUE(module.getHeightRange("First", zmin, zmax));
    EXPECT_EQ(zmin, 5.0f);
    EXPECT_EQ(zmax, 9.0f);
    EXPECT_TRUE(module.getHeightRange(1, zmin, zmax));
    EXPECT_EQ(zmax, 4.0f);
    EXPECT_FALSE(module.getHeightRange("Roof", zmin, zmax));
    EXPECT_FALSE(module.getHeightRange(3, zmin, zmax));
    EXPECT_EQ(zmin, -1.0f);
    EXPECT_TRUE(module.getFloorName(2, name));
    EXPECT_EQ(name, "First");

    MapModuleFixture empty("");
    QxMapModule::QxMapModuleImpl& without = *empty.module();
    ids = {"stale"};
    without.getPlaceIDs(ids);
    EXPECT_TRUE(ids.empty());
    without.getPOINames(names);
    EXPECT_TRUE(names.empty());
    without.setPlaceName("S1", "Bakery");
    name = "unchanged";
    EXPECT_FALSE(without.getPlaceName("S1", name));
    EXPECT_FALSE(without.getLevelNameForPosition(empty.scene(0, 0, 2), name));
    EXPECT_FALSE(without.getHeightRange("Ground", zmin, zmax));
    EXPECT_FALSE(without.getFloorName(1, name));
    EXPECT_EQ(name, "unchanged");
    std::set<std::string> geofences;
    EXPECT_FALSE(without.getGeofencePlaceIDs(geofences));
}

// A map database whose floors table is not of the versioned layout gives a level's heights from its
// dataset of that name: those of the dataset's first floor.
TEST(MapModule, HeightRangesOfAMapWithoutVersionedFloorsComeFromItsDatasets)
{
    MapModuleFixture fixture(R"(
CREATE TABLE tableVersions (tableName TEXT, version INTEGER);
CREATE TABLE pois (poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);
CREATE TABLE datasets (ID INTEGER, name TEXT);
INSERT INTO datasets VALUES (1, 'main'), (2, 'empty');
CREATE TABLE floors (ID INTEGER, datasetID INTEGER, name TEXT, zmin REAL, zmax REAL);
INSERT INTO floors VALUES (10, 1, 'ground', 0, 10), (11, 1, 'first', 10, 20);
)");
    QxMapModule::QxMapModuleImpl& module = *fixture.module();
    float zmin = -1.0f;
    float zmax = -1.0f;
    EXPECT_TRUE(module.getHeightRange("main", zmin, zmax));
    EXPECT_EQ(zmin, 0.0f);
    EXPECT_EQ(zmax, 10.0f);
    for (const char* name : {"ground", "empty", "missing"}) {
        zmin = zmax = -1.0f;
        EXPECT_FALSE(module.getHeightRange(name, zmin, zmax)) << name;
        EXPECT_EQ(zmin, -1.0f) << name;
    }
    // Floors by number are the versioned table's only.
    EXPECT_FALSE(module.getHeightRange(10, zmin, zmax));
}

// Valid codes give their colour; a code too short, or with a character that is no hexadecimal digit where
// a component is read, is no colour: refused by the checked form, opaque black from the other.
TEST(ColorFromHexCode, ReadsPairsOfDigitsAndRefusesWhatIsNoColour)
{
    struct Case
    {
        const char* code;
        bool valid;
        QxEngine::QxColor color;
    };
    const Case cases[] = {
        {"FF0000", true, {1.0f, 0.0f, 0.0f, 1.0f}},
        {"FF000000", true, {1.0f, 0.0f, 0.0f, 0.0f}},
        {"FF00000", true, {1.0f, 0.0f, 0.0f, 1.0f}},
        {"ff8000", true, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
        {"00000080", true, {0.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
        {"0000FF80FF", true, {0.0f, 0.0f, 1.0f, 128.0f / 255.0f}},
        {"", false, {}},
        {"F", false, {}},
        {"FF00", false, {}},
        {"FF000", false, {}},
        {"FG0000", false, {}},
        {"#FF0000", false, {}},
        {"FF0000-1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QxEngine::QxColor checked{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(QxMapModule::colorFromHexCode(c.code, checked), c.valid);
        const QxEngine::QxColor expected = c.valid ? c.color : QxEngine::QxColor{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(checked.mRed, expected.mRed);
        EXPECT_EQ(checked.mGreen, expected.mGreen);
        EXPECT_EQ(checked.mBlue, expected.mBlue);
        EXPECT_EQ(checked.mAlpha, expected.mAlpha);

        testing::internal::CaptureStdout();
        const QxEngine::QxColor color = QxMapModule::colorFromHexCode(c.code);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(color.mRed, c.color.mRed);
        EXPECT_EQ(color.mGreen, c.color.mGreen);
        EXPECT_EQ(color.mBlue, c.color.mBlue);
        EXPECT_EQ(color.mAlpha, c.color.mAlpha);
        EXPECT_EQ(log.find("[WARN] Not a colour code") != std::string::npos, !c.valid) << log;
    }
}

// A gradient layer handed to the module takes its spots from the map images whose place IDs carry its
// prefix and its links from the map shapes' spatial references; a table whose version has no reader gives
// nothing, and any other layer is left alone.
TEST(MapModule, AGradientLayerTakesItsSpotsAndLinksFromTheMapDatabase)
{
    const std::string tables = R"(
CREATE TABLE pois (poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);
INSERT INTO pois VALUES ('zoneA', 1, 0, 'Hall', '');
CREATE TABLE mapImages (ID INTEGER, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT, imageName TEXT,
    centerX REAL, centerY REAL, altitude REAL, width REAL, height REAL);
INSERT INTO mapImages VALUES (1, 'heat_zoneA_s1', 1, 0, 'spot', '', 1, 2, 0, 1, 1),
    (2, 'heat_zoneA_s2', 1, 0, 'spot', '', 3, 4, 0, 1, 1), (3, 'cold_zoneA_s3', 1, 0, 'spot', '', 5, 6, 0, 1, 1);
CREATE TABLE mapShapes (ID INTEGER, poiID TEXT, routeID INTEGER, kind INTEGER, note TEXT, spatialReference TEXT);
INSERT INTO mapShapes VALUES (1, 'zoneA', 1, 0, '', 'ground/12/3'), (2, 'zoneB', 2, 0, '', 'ground/12/4');
CREATE TABLE tableVersions (tableName TEXT, version INTEGER);
INSERT INTO tableVersions VALUES ('pois', 2);
)";
    struct Case
    {
        const char* what;
        std::string versions;
        std::vector<std::string> spots;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"both tables", "", {"s1", "s2"}, {"ground/12/3"}},
        {"map images of a version without reader", "INSERT INTO tableVersions VALUES ('mapImages', 4);", {}, {}},
        {"map shapes of a version without reader",
         "INSERT INTO tableVersions VALUES ('mapShapes', 2);",
         {"s1", "s2"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapModuleFixture fixture(tables + c.versions);
        QxEngine::QxViewer& viewer = fixture.viewer();
        ::QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
        ::QxRefPtr<QxRealArchive> archive(new QxRealArchive("", viewer.getArchiveManager()));
        archive->setRoot(layout.get());
        ::QxRefPtr<QxGradientLayer> gradient(new QxGradientLayer("ground", "", viewer.getArchiveManager(),
                                                                 *viewer.getTagMap(), archive.get(), nullptr, 0,
                                                                 false, 1.0f, 1.0f, "heat", nullptr));
        QxEngine::QxRefPtr<QxEngine::QxLayer> handle(new QxEngine::QxLayer());
        handle->setPrivate(new QxEngine::QxHostedLayerPrivate(handle.get(), gradient.get(),
                                                              fixture.application().getEngineImpl()));

        fixture.module()->attachLayer(handle.get());
        std::vector<std::string> spots;
        for (const auto& spot : gradient->getSpotUpdater()->getSpots())
            spots.push_back(spot.first);
        EXPECT_EQ(spots, c.spots);
        std::vector<std::string> links;
        for (const auto& link : gradient->getLinks()) {
            links.push_back(link.second.mReference);
            EXPECT_EQ(link.second.mSpotKeys, (std::set<std::string>{"s1", "s2"}));
        }
        EXPECT_EQ(links, c.links);
    }
}
