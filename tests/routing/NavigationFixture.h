/*
 * Runs the engine's own navigation module on made-up input, without a display or a real venue. The
 * fixture writes a small floor database and a configuration into a temporary directory, installs a
 * factory that supplies the table-driven routing module, then creates and configures the
 * application. A test builds a route with makeRoute, puts it in a request and hands that to
 * navigationModule(). The factory is static state shared by the whole process, so it is installed
 * before the application is created and cleared after the application is gone.
 */
#pragma once

#include "map/SqlImage.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

#include "application/QxApplicationImpl.h"
#include "application/QxIEngine.h"
#include "foundation/QxPositionToolbox.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxNavigationModuleImpl.h"
#include "routing/QxRoute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A routing module that answers near-place queries from a table of access nodes; nothing else.
class TableRoutingModule : public QxIRoutingModule
{
public:
    // One row yields at most one result per query, so a place listed in two rows within reach is
    // reported twice.
    struct Access
    {
        std::string mPlaceID;
        float mX, mY, mZ;
        int mFloorID;
    };

    const std::string& getName() const override
    {
        static const std::string name("Routing");
        return name;
    }
    // No routes are solved here; tests pass in ones made by makeRoute.
    QxIRoutingSolver* getRoutingSolver() override { return nullptr; }
    QxRouteConverterFactory* getRouteConverterFactory() override { return nullptr; }
    int setModalityTimeForAttribute(const std::string&, const std::string&, float) override { return 0; }
    void getModalities(std::list<std::string>&) override {}
    void getAttributes(std::list<std::string>& names) override
    {
        names.insert(names.end(), mAttributes.begin(), mAttributes.end());
    }
    // Distance is planar: height is ignored and the floor ID must match exactly. The radius is
    // exclusive, so from (0, 0) a node at (3, 4) is found with radius 5.1 but not with 5. Matches
    // are appended in table order without clearing the caller's list, and the result tells whether
    // this call added one.
    bool getPlacesNearPosition(float x, float y, float, int floorID, double radius,
                               std::vector<QxPlaceNearPosition>& places) override
    {
        ++mQueries;
        bool found = false;
        for (const Access& access : mAccess) {
            const double distance = std::hypot(double(access.mX - x), double(access.mY - y));
            if (access.mFloorID == floorID && distance < radius) {
                places.push_back({access.mPlaceID, distance, access.mX, access.mY, access.mZ});
                found = true;
            }
        }
        return found;
    }

    std::vector<Access> mAccess;
    std::list<std::string> mAttributes;
    // Counts calls, including those that find nothing.
    int mQueries = 0;
};

// A no-display application over a map database with four floors, whose routing module is a
// TableRoutingModule and whose navigation module is the engine's own. Floors (ID, name, heights): 1 Ground
// 0-4, 2 First 4-8, 3 Annex 0-4 (beside the ground floor), 4 Second 8-12.
class NavigationFixture
{
public:
    explicit NavigationFixture(std::vector<TableRoutingModule::Access> access = {},
                               std::list<std::string> attributes = {})
    {
        mTable.mAccess = std::move(access);
        mTable.mAttributes = std::move(attributes);
        TableRoutingModule* table = &mTable;
        // The table is filled first because each call of the factory copies it as it stands. The
        // application therefore owns a separate module: later changes to mTable do not reach it,
        // and its query count has to be read through routingModule(). The captured pointer is
        // valid only while this fixture lives.
        QxApplication::QxApplicationImpl::setRoutingModuleFactory([table](QxApplication::QxApplicationImpl&) {
            return QxApplication::QxApplicationImpl::ModulePtr<QxIRoutingModule>(
                new TableRoutingModule(*table), [](QxIRoutingModule* module) { delete module; });
        });

        std::filesystem::create_directories(mDir.file("config/maps"));
        std::filesystem::create_directories(mDir.file("bundle"));
        writeSqlDatabase(mDir.file("config/maps/venue.db"), R"(
CREATE TABLE tableVersions (tableName TEXT, version INTEGER);
INSERT INTO tableVersions VALUES ('floors', 1), ('pois', 2);
CREATE TABLE pois (poiID TEXT, name TEXT);
CREATE TABLE floors (ID INTEGER, name TEXT, zmin REAL, zmax REAL);
INSERT INTO floors VALUES (1, 'Ground', 0, 4), (2, 'First', 4, 8), (3, 'Annex', 0, 4), (4, 'Second', 8, 12);
)");
        mConfig = mDir.write("bundle/qx_config.xml",
                             "<qxconfig><resources><databases><database resource=\"maps/venue.db\"/></databases>"
                             "</resources><datasets>" +
                                 datasetsXml({{"venue", {"ground"}}}) + "</datasets></qxconfig>");
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        configure();
    }
    ~NavigationFixture()
    {
        // The application goes first, while the table and the temporary directory still exist;
        // then the factory is cleared so that no later application calls it with a dangling
        // pointer.
        mApplication.reset();
        QxApplication::QxApplicationImpl::setRoutingModuleFactory(nullptr);
    }

    // A void method, because ASSERT_NE returns from the function it is in and cannot be used in a
    // constructor. The setup check is an EXPECT, so the capture of standard output is ended even
    // when setup fails, and the captured text explains a missing module. A test can call it again
    // after unload(), as mConfig keeps the path.
    void configure()
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(viewer().setupFromConfiguration(mConfig, 0, ""), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(navigationModule(), nullptr) << log;
    }
    void unload() { viewer().unloadConfiguration(); }

    QxEngine::QxViewer& viewer() { return *mApplication->getEngineContext()->getViewer(); }
    QxINavigationModule* navigationModule() { return mApplication->getNavigationModule(); }
    TableRoutingModule* routingModule()
    {
        // The cast holds because the installed factory makes nothing but TableRoutingModule.
        return static_cast<TableRoutingModule*>(mApplication->getRoutingModule());
    }
    QxEngine::QxPosition scene(double x, double y, double z)
    {
        return QxEngine::QxPosition(x, y, z, mApplication->getEngine()->getPositionToolbox()->getSceneSRS());
    }

    TempDir mDir;
    std::string mConfig;
    TableRoutingModule mTable;
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
};

// A route point for hand-made routes: planar position, floor, modality, intersection flag, attributes.
struct RoutePoint
{
    // Not explicit, so routes can be written as nested braces: {0, 20, 1, 0, true} is an
    // intersection on floor 1, walked. Attributes have to be set on the point afterwards.
    RoutePoint(double x, double y, int32_t floorID = 1, int32_t modalityID = 0, bool intersection = false)
        : mX(x), mY(y), mFloorID(floorID), mModalityID(modalityID), mIntersection(intersection)
    {}

    double mX = 0.0, mY = 0.0;
    int32_t mFloorID = 1;
    int32_t mModalityID = 0;
    bool mIntersection = false;
    std::set<int32_t> mAttributeIDs;
};

// Modalities 0 "walk" (1 m/s), 1 "escalator" (0.5 m/s), 2 "lift"; attribute 1 "stairs". Each leg's
// segments run from point to point with their planar lengths; a leg's last segment has length and time 0.
// Floor changes cost 4 metres.
inline QxEngine::QxRefPtr<QxRoutingModule::QxRoute> makeRoute(const std::vector<std::vector<RoutePoint>>& legs)
{
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route(
        new QxRoutingModule::QxRoute({{0, "walk"}, {1, "escalator"}, {2, "lift"}}, {{1, "stairs"}}));
    double length = 0.0, duration = 0.0;
    for (size_t l = 0; l < legs.size(); ++l) {
        QxRoutingModule::QxRouteLeg leg;
        leg.mIndex = int32_t(l);
        for (size_t p = 0; p < legs[l].size(); ++p) {
            const RoutePoint& point = legs[l][p];
            QxRoutingModule::QxRouteSegment segment;
            // The height comes from the floor ID alone: 2 for floor 1, 6 for floor 2, 10 for floor
            // 3.
            segment.mPosition = QxEngine::QxPosition(point.mX, point.mY, 2.0 + 4.0 * (point.mFloorID - 1));
            if (p + 1 < legs[l].size()) {
                const RoutePoint& next = legs[l][p + 1];
                // The floor cost is added once, however many floors are passed. From (10, 0) on
                // floor 1 to (20, 0) on floor 2 is 10 + 4 = 14 metres.
                segment.mLength = float(std::hypot(next.mX - point.mX, next.mY - point.mY) +
                                        (next.mFloorID != point.mFloorID ? 4.0 : 0.0));
                // The modality of the starting point sets the speed: those 14 metres take 28 s by
                // escalator and 14 s otherwise, the lift included.
                segment.mTime = segment.mLength / (point.mModalityID == 1 ? 0.5f : 1.0f);
            }
            segment.mModalityID = point.mModalityID;
            segment.mFloorID = point.mFloorID;
            segment.mIntersection = point.mIntersection;
            segment.mAttributeIDs = point.mAttributeIDs;
            leg.mSegments.push_back(segment);
            leg.mLength += segment.mLength;
            leg.mDuration += segment.mTime;
        }
        // Gaps between legs are not measured, so a leg should start by repeating the last point of
        // the one before.
        length += leg.mLength;
        duration += leg.mDuration;
        route->getLegs().push_back(leg);
    }
    route->setTotals(length, duration);
    return route;
}
