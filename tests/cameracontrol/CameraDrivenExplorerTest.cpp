// The camera-driven explorer on the sample venue (the centre "main" with a basement, the pavilion "annex" to
// its east, the global layer "site"), loaded through the public map view on the virtual clock. Each case
// sets the explored scene, stands the camera straight above a point (in the centre, in the pavilion or on
// open ground) at a height near or far in terms of the explorer's distances, and drags: what the explorer
// asks of the explore solver is read off the explore requests the map view hears.
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include "application/QxIEngine.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "foundation/QxPositionToolbox.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "sdk/camera/ZQRCameraDrivenExplorerParams.h"
#include "sdk/camera/ZQRExploreParams.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/camera/ZQRSceneUpdateVenue.h"
#include "sdk/cameracontrol/ZQRCameraDrivenExplorer.h"
#include "sdk/cameracontrol/ZQRCameraManager.h"
#include "sdk/cameracontrol/ZQRMapDragGestureSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRParametersLoader.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/utilities/ZQRJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace {

// What an explore request asks for ("global animated", "global at once", "floor annex animated"), and what
// an explore signal resolved ("floor annex").
std::string describeRequest(const ZQRSignal& signal)
{
    const auto modeText = [](ZQRViewMode mode) {
        return mode == ZQRViewMode::eGlobal ? "global" : mode == ZQRViewMode::eFloor ? "floor" : "unknown";
    };
    if (const auto* explore = dynamic_cast<const ZQRExploreSignal*>(&signal)) {
        const auto& scene = explore->getMScene();
        return modeText(explore->getMViewMode()) +
               (scene && scene->getBuildingID() ? " " + *scene->getBuildingID() : std::string());
    }
    const auto* request = dynamic_cast<const ZQRExploreRequestSignal*>(&signal);
    const auto* scene =
        request ? dynamic_cast<const ZQRSceneUpdateVenue*>(request->getMSceneUpdate().get()) : nullptr;
    if (!scene)
        return "with a camera update";
    std::string text = modeText(scene->getViewMode());
    if (scene->getBuildingID())
        text += " " + *scene->getBuildingID();
    return text + (request->getMAnimated() ? " animated" : " at once");
}

} // namespace

class CameraDrivenExplorerOnSample : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        msMap = new SampleVenueMap();
        msLoaded = msMap->load();
        if (msLoaded) {
            msMap->advance(2.0);
            msInitialViewpoint = camera()->getViewpoint();
        }
    }
    static void TearDownTestSuite()
    {
        delete msMap;
        msMap = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(msLoaded) << "the sample venue did not load";
        msMap->advance(2.0);
        mExplorer = msMap->component<ZQRCameraDrivenExplorer>();
        ASSERT_NE(mExplorer, nullptr);
        ASSERT_NE(camera(), nullptr);
        ASSERT_NE(utils(), nullptr);
        ASSERT_NE(venue(), nullptr);
        ASSERT_NE(params(), nullptr);
        ASSERT_TRUE(mExplorer->getMHandleMapInteractions()) << "the surface is stable";
        ASSERT_GT(mExplorer->getMMaxViewpointDistance(), 0.0);
    }
    void TearDown() override
    {
        // Back to the map as loaded, for the next test.
        allowEverything();
        params()->getMCameraDrivenExplorerParams()->setMEnabled(true);
        params()->getMCameraDrivenExplorerParams()->setMDistanceThreshold(0);
        msMap->advance(2.0);
        // The engine's framing depends on the camera as it stands (from high up it frames from farther):
        // the distances are made again from the first view, as they were at the surface-stable signal.
        camera()->setViewpoint(msInitialViewpoint);
        msMap->component<ZQRMapLoader>()->getMQxEAGLView()->requestRendering();
        msMap->advance(0.1);
        mExplorer->handleSurfaceStable(ZQRSurfaceStableSignal());
    }

    // Every building may be entered and left by the camera, as in the sample.
    static void allowEverything()
    {
        for (const auto& building : venue()->getMBuildings()) {
            building->setMExploreTo(true);
            building->setMExploreFrom(true);
        }
    }
    static QxEngine::QxICamera* camera()
    {
        return msMap->engine() ? msMap->engine()->getLayoutManager() : nullptr;
    }
    static std::shared_ptr<ZQRPositionUtils> utils()
    {
        const auto controller = msMap->component<ZQRUtilsController>();
        return controller ? controller->getMPositionUtils() : nullptr;
    }
    static std::shared_ptr<ZQRVenueLayout> venue()
    {
        const auto loader = msMap->component<ZQRParametersLoader>();
        return loader ? loader->getMVenueLayout() : nullptr;
    }
    static std::shared_ptr<ZQRAppParams> params()
    {
        const auto loader = msMap->component<ZQRParametersLoader>();
        return loader ? loader->getMAppParams() : nullptr;
    }
    static std::shared_ptr<ZQRPoiDao> pois()
    {
        const auto source = msMap->component<ZQRPlaceDataSource>();
        return source ? source->getMPoiDao() : nullptr;
    }

    static void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &msMap->view());
    }
    // The explore signal a resolved request would bring, without moving the camera.
    static void explored(ZQRViewMode mode, const std::string& building, const std::string& floor)
    {
        post(std::make_shared<ZQRExploreSignal>(mode, ZQRSceneContext::initWithBuildingID(building, floor),
                                                nullptr, false, false, nullptr, 0.0f));
        msMap->advance(0.0);
    }
    // The camera straight above the point `east` and `north` metres from the place's centre, `height`
    // metres above the ground, drawn once so that the camera manager knows the point looked at.
    static void standAbove(const std::string& placeID, double east, double north, double height)
    {
        const std::shared_ptr<ZQRPoi> place = pois()->get(placeID);
        ASSERT_NE(place, nullptr) << placeID;
        const QxEngine::QxPositionToolbox& toolbox = *utils()->getMQxPositionToolbox();
        QxEngine::QxIViewPoint above;
        above.mPosition = place->getCenter();
        toolbox.convert(above.mPosition, toolbox.getSceneSRS());
        above.mPosition.mXOrLongitude += east;
        above.mPosition.mYOrLatitude += north;
        above.mPosition.mZOrAltitude = height;
        above.mPitch = -90.0;
        camera()->setViewpoint(above);
        msMap->component<ZQRMapLoader>()->getMQxEAGLView()->requestRendering();
        msMap->advance(0.1);
        const QxEngine::QxPosition focus = msMap->component<ZQRCameraManager>()->getLatestFocusedPosition();
        const QxEngine::QxPosition below = utils()->geoConvertToWGS84(camera()->getPosition());
        EXPECT_NEAR(focus.mXOrLongitude, below.mXOrLongitude, 1e-6) << "the frame drawn tells the point looked at";
        EXPECT_NEAR(focus.mYOrLatitude, below.mYOrLatitude, 1e-6) << "the frame drawn tells the point looked at";
        EXPECT_NEAR(camera()->getPosition().mZOrAltitude, height, 0.01) << "nothing moved the camera since";
    }
    // One drag, and every explore request heard until the loop has nothing left to do, described.
    static Strings drag()
    {
        SignalLog log(&msMap->view(), {"ExploreRequest"}, describeRequest);
        post(std::make_shared<ZQRMapDragGestureSignal>());
        platform::RunLoop::main().runUntilIdle();
        Strings requests;
        for (const std::string& line : log.take())
            requests.push_back(line.substr(line.find(' ') + 1));
        return requests;
    }

    static SampleVenueMap* msMap;
    static bool msLoaded;
    static QxEngine::QxIViewPoint msInitialViewpoint;
    std::shared_ptr<ZQRCameraDrivenExplorer> mExplorer;
};

SampleVenueMap* CameraDrivenExplorerOnSample::msMap = nullptr;
bool CameraDrivenExplorerOnSample::msLoaded = false;
QxEngine::QxIViewPoint CameraDrivenExplorerOnSample::msInitialViewpoint;

// The decision after a drag, case by case: near is half the threshold, far twice the largest framing
// distance (the sample sets no threshold: the two are the same).
TEST_F(CameraDrivenExplorerOnSample, ADragAsksForTheSceneUnderTheFocusByDistanceAndBuildingRules)
{
    enum Over
    {
        eCentre,
        eNearTheCentreEdge,
        ePavilion,
        eOpenGround
    };
    enum Height
    {
        eNear,
        eFar
    };
    const struct
    {
        const char* what;
        ZQRViewMode mode;
        const char* building;
        const char* floor;
        Over over;
        Height height;
        // A building whose flag is turned off for the case: "-from main", "-to annex".
        const char* flag;
        Strings expected;
    } cases[] = {
        {"from a floor onto open ground",
         ZQRViewMode::eFloor,
         "main",
         "main-0",
         eOpenGround,
         eNear,
         "",
         {"global animated"}},
        {"from a basement onto open ground", ZQRViewMode::eFloor, "main", "main-b1", eOpenGround, eNear, "", {}},
        {"from a building that keeps the camera",
         ZQRViewMode::eFloor,
         "main",
         "main-0",
         eOpenGround,
         eNear,
         "-from main",
         {}},
        {"onto another building",
         ZQRViewMode::eFloor,
         "main",
         "main-1",
         ePavilion,
         eNear,
         "",
         {"floor annex animated"}},
        {"onto a building closed to the camera",
         ZQRViewMode::eFloor,
         "main",
         "main-1",
         ePavilion,
         eNear,
         "-to annex",
         {}},
        {"onto another building from one that keeps the camera",
         ZQRViewMode::eFloor,
         "main",
         "main-1",
         ePavilion,
         eNear,
         "-from main",
         {}},
        {"from a basement onto another building",
         ZQRViewMode::eFloor,
         "main",
         "main-b1",
         ePavilion,
         eNear,
         "",
         {}},
        {"around inside the building explored",
         ZQRViewMode::eFloor,
         "main",
         "main-0",
         eNearTheCentreEdge,
         eNear,
         "",
         {}},
        {"from the global view into a building",
         ZQRViewMode::eGlobal,
         "main",
         "main-0",
         eCentre,
         eNear,
         "",
         {"floor main animated"}},
        {"from the global view, a basement last explored",
         ZQRViewMode::eGlobal,
         "main",
         "main-b1",
         ePavilion,
         eNear,
         "",
         {"floor annex animated"}},
        {"over open ground in the global view",
         ZQRViewMode::eGlobal,
         "main",
         "main-0",
         eOpenGround,
         eNear,
         "",
         {}},
        {"far above open ground",
         ZQRViewMode::eFloor,
         "annex",
         "annex-1",
         eOpenGround,
         eFar,
         "",
         {"global animated"}},
        {"far above the building explored",
         ZQRViewMode::eFloor,
         "main",
         "main-2",
         eCentre,
         eFar,
         "",
         {"global animated"}},
        {"far above a basement", ZQRViewMode::eFloor, "main", "main-b1", eCentre, eFar, "", {"global at once"}},
        {"far above another building", ZQRViewMode::eFloor, "main", "main-0", ePavilion, eFar, "", {}},
        {"far from a building that keeps the camera",
         ZQRViewMode::eFloor,
         "main",
         "main-0",
         eOpenGround,
         eFar,
         "-from main",
         {}},
        {"far in the global view", ZQRViewMode::eGlobal, "main", "main-0", eOpenGround, eFar, "", {}},
    };
    const double threshold = mExplorer->getMDistanceThreshold();
    ASSERT_EQ(threshold, mExplorer->getMMaxViewpointDistance());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string flag = c.flag;
        if (!flag.empty()) {
            const std::shared_ptr<ZQRBuilding> building =
                venue()->getBuildingWithId(flag.substr(flag.find(' ') + 1));
            ASSERT_NE(building, nullptr);
            if (flag.rfind("-from", 0) == 0)
                building->setMExploreFrom(false);
            else
                building->setMExploreTo(false);
        }
        explored(c.mode, c.building, c.floor);
        const double height = c.height == eNear ? threshold / 2.0 : threshold * 2.0;
        switch (c.over) {
        case eCentre:
            standAbove("main", -25.0, -10.0, height);
            break;
        case eNearTheCentreEdge:
            standAbove("main", 35.0, -20.0, height);
            break;
        case ePavilion:
            standAbove("annex", 0.0, 5.0, height);
            break;
        case eOpenGround:
            standAbove("main", 0.0, -33.0, height);
            break;
        }
        EXPECT_EQ(drag(), c.expected);
        allowEverything();
        msMap->advance(2.0);
    }
}

// The threshold is the parameter's when it is set, else twice the largest distance at which the explore
// pitch frames one building (the centre, 90 by 56 m, frames from well over 50 m and well under 500 m in a
// 640 by 480 view). Between a set threshold and that distance the camera stays with the building explored.
TEST_F(CameraDrivenExplorerOnSample, TheThresholdIsTheParametersOrTwiceTheWidestFraming)
{
    const double widest = mExplorer->getMMaxViewpointDistance();
    EXPECT_GT(widest, 2 * 50.0);
    EXPECT_LT(widest, 2 * 500.0);
    EXPECT_EQ(mExplorer->getMDistanceThreshold(), widest);

    params()->getMCameraDrivenExplorerParams()->setMDistanceThreshold(40);
    mExplorer->handleSurfaceStable(ZQRSurfaceStableSignal());
    EXPECT_EQ(mExplorer->getMDistanceThreshold(), 40.0);
    EXPECT_EQ(mExplorer->getMMaxViewpointDistance(), widest);

    const struct
    {
        double height;
        Strings expected;
    } cases[] = {{30.0, {}}, {(40.0 + widest) / 2.0, {}}, {widest + 20.0, {"global animated"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        explored(ZQRViewMode::eFloor, "main", "main-0");
        standAbove("main", -25.0, -10.0, c.height);
        EXPECT_EQ(drag(), c.expected);
        msMap->advance(2.0);
    }
}

// A request turns the explorer off until an explore signal comes back: a second drag before it asks for
// nothing. The solver's answer then makes the requested building the one explored, and the next drag is
// heard again.
TEST_F(CameraDrivenExplorerOnSample, OneRequestIsInFlightAtATime)
{
    explored(ZQRViewMode::eFloor, "main", "main-1");
    const double near = mExplorer->getMDistanceThreshold() / 2.0;
    standAbove("annex", 0.0, 5.0, near);
    SignalLog log(&msMap->view(), {"ExploreRequest", "Explore"}, describeRequest);
    post(std::make_shared<ZQRMapDragGestureSignal>());
    post(std::make_shared<ZQRMapDragGestureSignal>());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.take(), (Strings{"ExploreRequest floor annex animated", "Explore floor annex"}));
    EXPECT_EQ(mExplorer->getMViewMode(), ZQRViewMode::eFloor);
    ASSERT_NE(mExplorer->getMFocusedBuilding(), nullptr);
    EXPECT_EQ(mExplorer->getMFocusedBuilding()->getMId(), "annex");
    EXPECT_TRUE(mExplorer->getMHandleMapInteractions());

    // Once the flight has ended, back over open ground: the explorer is heard again.
    msMap->advance(2.0);
    standAbove("main", 0.0, -33.0, near);
    EXPECT_EQ(drag(), Strings{"global animated"});
}

// Nothing moves by the explorer in a venue without a global view, or with the explorer switched off in the
// parameters; the references it keeps still arrive.
TEST_F(CameraDrivenExplorerOnSample, ItIsOffWithoutAGlobalViewOrWhenTheParametersSaySo)
{
    const double near = mExplorer->getMDistanceThreshold() / 2.0;
    const auto dragOverOpenGround = [&] {
        explored(ZQRViewMode::eFloor, "main", "main-0");
        standAbove("main", 0.0, -33.0, near);
        return drag();
    };
    ASSERT_EQ(dragOverOpenGround(), Strings{"global animated"}) << "the explorer works on the sample";
    msMap->advance(2.0);

    params()->getMCameraDrivenExplorerParams()->setMEnabled(false);
    EXPECT_FALSE(mExplorer->isEnabled());
    EXPECT_EQ(dragOverOpenGround(), Strings{});
    params()->getMCameraDrivenExplorerParams()->setMEnabled(true);
    msMap->advance(2.0);

    // The sample's layout less its global layer, handed to the explorer alone.
    nlohmann::json layout = ZQRJson::initWithJsonFile(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_venue_layout.json");
    layout.erase("layer");
    const auto withoutGlobal = std::make_shared<ZQRVenueLayout>(layout, nlohmann::json::object());
    ASSERT_FALSE(withoutGlobal->isGlobalModeAvailable());
    mExplorer->handleParametersLoaded(ZQRParametersLoadedSignal(params(), withoutGlobal));
    EXPECT_FALSE(mExplorer->isEnabled());
    EXPECT_EQ(dragOverOpenGround(), Strings{});
    mExplorer->handleParametersLoaded(ZQRParametersLoadedSignal(params(), venue()));
    EXPECT_TRUE(mExplorer->isEnabled());
}
