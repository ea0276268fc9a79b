/*
 * Runs the 2D route converter on a hand-built route and compares every descriptor it appends with
 * a table. The fixture first loads the sample venue, from which the expected floor names and
 * coordinate systems are taken. Segments go in with floor and modality IDs; descriptors come out
 * with names, at most one line and two markers. Log output is captured during the conversion
 * because the unknown floor must be reported there.
 */
#include "application/QxApplicationImpl.h"
#include "application/QxIEngine.h"
#include "map/QxIDatabase.h"
#include "map/QxIMapModule.h"
#include "objects/QxLineDescriptor.h"
#include "objects/QxPointDescriptor.h"
#include "routing/QxIRouteConverter2D.h"
#include "routing/QxIRouteGeometryDescriptor.h"
#include "routing/QxRoute.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace QxRoutingModule;

namespace {

// The sample venue loaded into an application without display: its map module names the floors and its
// dataset has a layer per floor.
class RouteConverter2D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mApplication.reset(QxApplication::QxIApplication::createApplicationNOHEAD());
        QxEngine::QxIEngine& engine = *mApplication->getEngine();
        // The capture keeps loading messages out of the test output and ends before the assertion
        // below.
        testing::internal::CaptureStdout();
        const bool loaded =
            engine.getDatabase()->loadConfiguration(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml", 0, "") &&
            engine.getDatabase()->selectDataset(0u);
        testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp makes the framework skip the test body, which relies on the
        // venue being there.
        ASSERT_TRUE(loaded);
        auto* map = static_cast<QxIMapModule*>(mApplication->getModuleProvider()->getModule("Map"));
        ASSERT_NE(map, nullptr);
        // Two floors the map knows, by their IDs.
        for (int32_t id = -5; id < 50 && mFloors.size() < 2; ++id) {
            std::string name;
            if (map->getFloorName(id, name)) {
                // Both vectors grow together, so a floor's ID and its name share an index.
                mFloors.push_back(id);
                mNames.push_back(name);
            }
        }
        ASSERT_EQ(mFloors.size(), 2u);
    }

    // Gives an empty pointer when no layer has this name; the caller asserts on it before
    // comparing.
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> srsOf(const std::string& layer)
    {
        QxEngine::QxRefPtr<QxEngine::QxLayer> found =
            mApplication->getEngine()->getLayerManager()->editLayer(layer);
        return found ? found->getSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>();
    }

    std::unique_ptr<QxApplication::QxIApplication> mApplication;
    std::vector<int32_t> mFloors;
    std::vector<std::string> mNames;
};

QxRouteSegment segment(double x, double y, int32_t floor, int32_t modality)
{
    QxRouteSegment s;
    // A height of 40 is far from the expected 1.5 and 2.5, so a height leaking through from the
    // route would show.
    s.mPosition = QxEngine::QxPosition(x, y, 40.0);
    s.mFloorID = floor;
    s.mModalityID = modality;
    return s;
}

struct Expected
{
    size_t layer; // index into mNames, or npos for "error"
    const char* modality;
    int32_t leg;
    std::vector<std::pair<double, double>> line; // empty: no line
    std::pair<double, double> first, last;       // the markers
};

} // namespace

// Stretches of one floor and one modality: a modality change on a floor joins the two lines at the change,
// a floor change does not; a one-point stretch has markers and no line; line points stand 1.5 above the
// floor's system and markers 2.5, whatever the route's heights; an unknown floor is logged and drawn in the
// first layer's system under the name "error".
TEST_F(RouteConverter2D, EachStretchOfOneFloorAndModalityIsALineWithTwoMarkers)
{
    const int32_t a = mFloors[0], b = mFloors[1];
    constexpr int32_t walk = 0, lift = 1;
    QxEngine::QxRefPtr<QxRoute> route(new QxRoute({{walk, "walk"}, {lift, "lift"}}, {}));
    QxRouteLeg first;
    // The leg indices run against the legs' positions, 1 then 0, to show that the descriptor takes
    // the index stored in the leg.
    first.mIndex = 1;
    // The walk line runs on to (12, 5), where the lift begins on the same floor. The lift has just
    // that point on floor a, hence no line there, and starts afresh on floor b from the same
    // coordinates.
    first.mSegments = {segment(0, 0, a, walk),  segment(10, 0, a, walk), segment(10, 5, a, walk),
                       segment(12, 5, a, lift), segment(12, 5, b, lift), segment(14, 5, b, lift)};
    QxRouteLeg second;
    second.mIndex = 0;
    second.mSegments = {segment(14, 5, 777, walk), segment(20, 5, 777, walk)};
    // The empty third leg must add no descriptor.
    route->getLegs() = {first, second, QxRouteLeg()};

    std::unique_ptr<QxIRouteConverter> converter = std::make_unique<QxIRouteConverter2D>(mApplication.get());
    // One blank descriptor is there beforehand, so the test can tell appending from replacing.
    std::vector<QxIRouteGeometryDescriptor> geometry(1);
    testing::internal::CaptureStdout();
    converter->convert(route, geometry);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[WARN]"), std::string::npos) << log;
    EXPECT_NE(log.find("QxIRouteConverter2D::getSRSAndNameForLayerID Unknown layer id 777"), std::string::npos)
        << log;

    constexpr size_t error = std::string::npos;
    // Six segments of the first leg give three stretches and the second leg gives one, so four
    // descriptors follow the blank one.
    const Expected expected[] = {
        {0, "walk", 1, {{0, 0}, {10, 0}, {10, 5}, {12, 5}}, {0, 0}, {12, 5}},
        {0, "lift", 1, {}, {12, 5}, {12, 5}},
        {1, "lift", 1, {{12, 5}, {14, 5}}, {12, 5}, {14, 5}},
        {error, "walk", 0, {{14, 5}, {20, 5}}, {14, 5}, {20, 5}},
    };
    ASSERT_EQ(geometry.size(), 1 + std::size(expected));
    EXPECT_TRUE(geometry[0].mLines.empty() && geometry[0].mPoints.empty()) << "what was there stays";
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> firstLayer =
        mApplication->getEngine()->getLayerManager()->editLayers().front()->getSRS();
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const QxIRouteGeometryDescriptor& g = geometry[i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(g.mLayerName, e.layer == error ? "error" : mNames[e.layer]);
        EXPECT_EQ(g.mModalityName, e.modality);
        EXPECT_EQ(g.mLegIndex, e.leg);
        // For the unknown floor the name "error" is no layer to look up, so the first layer's
        // system is expected instead.
        const QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs = e.layer == error ? firstLayer : srsOf(g.mLayerName);
        ASSERT_TRUE(srs);
        ASSERT_EQ(g.mLines.size(), e.line.empty() ? 0u : 1u);
        if (!e.line.empty()) {
            const Qx3DModule::QxLineDescriptor& line = *g.mLines.front();
            EXPECT_EQ(line.mLineType, Qx3DModule::QxLineDescriptor::eRibbon);
            ASSERT_EQ(line.mWidths.size(), 1u);
            EXPECT_EQ(line.mWidths[0], 1.0);
            ASSERT_EQ(line.mColors.size(), 1u);
            EXPECT_EQ(line.mColors[0].mRed, 1.0f);
            EXPECT_EQ(line.mColors[0].mGreen, 0.0f);
            EXPECT_EQ(line.mColors[0].mAlpha, 0.5f);
            ASSERT_EQ(line.mPositions.size(), e.line.size());
            for (size_t p = 0; p < e.line.size(); ++p) {
                // Exact comparison works because these small coordinates, like 1.5 and 2.5, have
                // exact binary representations.
                EXPECT_EQ(line.mPositions[p].mXOrLongitude, e.line[p].first);
                EXPECT_EQ(line.mPositions[p].mYOrLatitude, e.line[p].second);
                EXPECT_EQ(line.mPositions[p].mZOrAltitude, 1.5);
                // Comparing pointers requires the very system object of the layer, not an equal
                // one.
                EXPECT_EQ(line.mPositions[p].mSRS.get(), srs.get());
            }
        }
        ASSERT_EQ(g.mPoints.size(), 2u);
        // The marker at the start of the stretch comes before the one at its end; for a one-point
        // stretch both stand at the same place.
        const std::pair<double, double> ends[] = {e.first, e.last};
        size_t p = 0;
        for (const QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>& marker : g.mPoints) {
            EXPECT_EQ(marker->mPosition.mXOrLongitude, ends[p].first);
            EXPECT_EQ(marker->mPosition.mYOrLatitude, ends[p].second);
            EXPECT_EQ(marker->mPosition.mZOrAltitude, 2.5);
            EXPECT_EQ(marker->mPosition.mSRS.get(), srs.get());
            ++p;
        }
    }

    // Neither a null route nor a route without legs may add anything.
    const size_t before = geometry.size();
    converter->convert(QxEngine::QxRefPtr<QxIRoute>(), geometry);
    converter->convert(QxEngine::QxRefPtr<QxIRoute>(new QxRoute()), geometry);
    EXPECT_EQ(geometry.size(), before);
}
