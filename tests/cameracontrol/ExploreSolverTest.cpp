// The explore solver on its own: the requests it holds until the map is ready, the default request, the view
// mode and focus each request resolves to, and the targets that survive sanitising. Signals go through the
// real notification centre on the virtual clock; the POI access is a small fake.
#include "FakePoiDao.h"

#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPosition.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/camera/ZQRSceneUpdateVenue.h"
#include "sdk/cameracontrol/ZQRExploreSolver.h"
#include "sdk/cameracontrol/ZQRManipulatorReadySignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRSignal.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/places/ZQRCategoryDao.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Two buildings: the hall (its ground floor shown with two floors of the annex) and the annex; the site's
// global layer "site".
json venueJson(bool withGlobalLayer, bool withBuildings)
{
    // Starting from an empty object means that with both flags false the result is {} and not a
    // JSON null.
    json layout = json::object();
    if (withGlobalLayer)
        layout["layer"] = "site";
    if (withBuildings) {
        // The hall is the default building, and its floor at levelIndex 0 is the one expected
        // before any request: the tests read "{Building ID:hall, Floor ID:hall-0}" for it,
        // although hall-b1 is written first below.
        layout["defaultBuilding"] = "hall";
        // nlohmann::json keeps object keys sorted, so the order written here is lost: annex
        // iterates before hall. Order has to come from displayIndex and levelIndex.
        // connectedFloors is an array and does keep its order, which the annex-2 expectations rely
        // on.
        layout["buildings"] = {
            {"hall",
             {{"displayIndex", 0},
              {"floors",
               {{"hall-b1", {{"layer", "hall_b1"}, {"levelIndex", -1}}},
                {"hall-0", {{"layer", "hall_0"}, {"levelIndex", 0}, {"connectedFloors", {"annex-1", "annex-2"}}}},
                {"hall-1", {{"layer", "hall_1"}, {"levelIndex", 1}, {"connectedFloors", {"nowhere"}}}}}}}},
            {"annex",
             {{"displayIndex", 1},
              {"floors",
               {{"annex-0", {{"layer", "annex_0"}, {"levelIndex", 0}}},
                {"annex-1", {{"layer", "annex_1"}, {"levelIndex", 1}}},
                {"annex-2", {{"layer", "annex_2"}, {"levelIndex", 2}}}}}}}};
    }
    return layout;
}

// A missing scene becomes the text "null", so a comparison fails with a readable message instead
// of dereferencing a null pointer.
std::string sceneText(const std::shared_ptr<const ZQRSceneContext>& scene)
{
    return scene ? scene->description() : "null";
}

// The angle brackets keep the focal point apart from a string target, even one reading
// CAMERA_FOCAL_POINT. Positions all give the same word, so comparing these texts says nothing
// about coordinates.
std::string targetText(const ZQRCameraTarget& target)
{
    if (std::holds_alternative<ZQRCameraFocalPoint>(target))
        return "<focal point>";
    if (const auto* text = std::get_if<std::string>(&target))
        return *text;
    return "position";
}

// A null update and an update without targets both give an empty list. A test that must tell them
// apart has to check getMCameraUpdate() itself.
std::vector<std::string> targetTexts(const std::shared_ptr<const ZQRCameraUpdate>& update)
{
    std::vector<std::string> texts;
    if (update)
        for (const ZQRCameraTarget& target : update->getTargets())
            texts.push_back(targetText(target));
    return texts;
}

std::shared_ptr<const ZQRCameraUpdate> cameraUpdate(std::vector<ZQRCameraTarget> targets,
                                                    ZQRViewMode mode = ZQRViewMode::eUnknown)
{
    // The lambda captures both parameters by reference, so it is valid only while this call is
    // running.
    return ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
        builder.setTargets(targets);
        builder.setViewMode(mode);
    });
}

// Builds a request that carries a scene update and no camera update. The signal is returned
// non-const so that a test can still set its flags before posting it.
std::shared_ptr<ZQRExploreRequestSignal> sceneRequest(ZQRViewMode mode, std::optional<std::string> building,
                                                      std::optional<std::string> floor = std::nullopt)
{
    // The floor is looked at first, so a building given along with a floor is dropped. For example
    // (eFloor, "annex") asks for the building, (eFloor, nullopt, "hall-1") for the floor, and
    // (eFloor, nullopt) for the mode alone. A request that needs both must construct
    // ZQRSceneUpdateVenue directly.
    std::shared_ptr<const ZQRSceneUpdate> update =
        floor      ? ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(mode, *floor)
        : building ? ZQRSceneUpdate::sceneUpdateForViewMode(mode, *building)
                   : ZQRSceneUpdate::sceneUpdateForViewMode(mode);
    return std::make_shared<ZQRExploreRequestSignal>(update);
}

// A solver of its own map view, with the venue and places the test gives, and every explore it posts.
class SolverRig
{
public:
    // Leaves the solver with parameters and places delivered but no readiness signal posted, so
    // requests posted right after construction are the early ones. Tests that want a ready map
    // call makeReady().
    explicit SolverRig(const json& venue = venueJson(true, true))
        : mVenue(std::make_shared<ZQRVenueLayout>(venue, json::object())),
          mAppParams(std::make_shared<ZQRAppParams>(json::object()))
    {
        // The handles list names the six kinds of signal that the rig and the tests post. A test
        // that posts a further kind would need it added here.
        const json element = {{"class", "ZQRExploreSolver"},
                              {"id", "exploreSolver"},
                              {"handles",
                               {{{"signal", "ParametersLoaded"}},
                                {{"signal", "PlaceDataLoaded"}},
                                {{"signal", "DatasetSelected"}},
                                {{"signal", "SurfaceStable"}},
                                {{"signal", "ManipulatorReady"}},
                                {{"signal", "ExploreRequest"}}}}};
        mSolver = std::make_shared<ZQRExploreSolver>(&mView, element);
        // The centre is shared by the whole process, so the view's address is given to pick out
        // this rig's explores. The observer is in place before the load signals below, so an
        // explore posted too early would be recorded too.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "Explore", static_cast<const void*>(&mView), [this](const platform::Notification& n) {
                // If the signal were of another type the cast would give null, and the null entry
                // would still count towards the size that the tests check.
                mExplores.push_back(
                    std::dynamic_pointer_cast<const ZQRExploreSignal>(ZQRSignal::getSignal(n.mUserInfo)));
            });
        // The second argument matches a layer name in venueJson. The shop's hall_1 is the layer of
        // floor hall-1, which is why a request for the shop is expected to focus hall-1, while
        // site and kiosk lie on the global layer.
        mPois->add("site", "site", 30.0);
        mPois->add("shop", "hall_1");
        mPois->add("kiosk", "site");
        post(std::make_shared<ZQRParametersLoadedSignal>(mAppParams, mVenue));
        post(std::make_shared<ZQRPlaceDataLoadedSignal>(nullptr, nullptr, mPois));
    }
    // The observer's lambda holds this, and the centre outlives the rig. Without the removal, a
    // later Explore could call into a destroyed rig, and several tests create one rig per case.
    ~SolverRig() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    // Posting is asynchronous, so the run loop is drained before returning. By then the solver's
    // reaction has been recorded, and a test can call take() straight away.
    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &mView);
        platform::RunLoop::main().runUntilIdle();
    }
    // With no request waiting, the last of these signals triggers the initial explore. It stays in
    // mExplores, so a test interested only in later explores must call take() first.
    void makeReady()
    {
        post(std::make_shared<ZQRDatasetSelectedSignal>());
        post(std::make_shared<ZQRSurfaceStableSignal>());
        // The weak pointer is empty: the tests need only the arrival of the signal, not a live
        // manipulator.
        post(std::make_shared<ZQRManipulatorReadySignal>(std::weak_ptr<ZQRManipulator>()));
    }
    // The explores posted since the last call.
    std::vector<std::shared_ptr<const ZQRExploreSignal>> take()
    {
        // Swapping leaves mExplores empty, so a call whose result is ignored serves to discard
        // what the setup produced.
        std::vector<std::shared_ptr<const ZQRExploreSignal>> taken;
        taken.swap(mExplores);
        return taken;
    }

    ZQRExploreSolver& solver() { return *mSolver; }
    // This is the same object that was handed over in the PlaceDataLoaded signal, so a place added
    // here later is visible to the solver without posting the signal again.
    FakePoiDao& pois() { return *mPois; }

private:
    // Declared first so that it is constructed before the view and the solver and destroyed after
    // them.
    platform::VirtualClock mClock;
    // Its address is both the sender of each posted signal and the observer's filter. The solver
    // receives it as a raw pointer, so the view has to stay declared before mSolver.
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    std::shared_ptr<ZQRVenueLayout> mVenue;
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::shared_ptr<FakePoiDao> mPois = std::make_shared<FakePoiDao>();
    std::shared_ptr<ZQRExploreSolver> mSolver;
    std::vector<std::shared_ptr<const ZQRExploreSignal>> mExplores;
};

} // namespace

TEST(ExploreSolver, RequestsBeforeReadinessAreHeldThenResolvedInOrderWithoutTheDefault)
{
    // Whichever of the three readiness signals comes last releases the queue.
    const std::vector<std::vector<const char*>> orders = {
        {"DatasetSelected", "SurfaceStable", "ManipulatorReady"},
        {"ManipulatorReady", "DatasetSelected", "SurfaceStable"},
        {"SurfaceStable", "ManipulatorReady", "DatasetSelected"},
    };
    // Each signal comes last in exactly one order, so its name is enough to identify the failing
    // case.
    for (const auto& order : orders) {
        SCOPED_TRACE(order.back());
        SolverRig rig;
        // One scene request and one camera request with different outcomes, so the order of the
        // explores shows the order in which the queue was resolved.
        rig.post(sceneRequest(ZQRViewMode::eFloor, "annex"));
        rig.post(std::make_shared<ZQRExploreRequestSignal>(cameraUpdate({std::string("shop")})));
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::string name = order[i];
            // Checked just before the last signal goes out, so this covers the rig's construction,
            // both requests and the first two signals together.
            if (i + 1 == order.size()) {
                EXPECT_TRUE(rig.take().empty()) << "resolved before the last readiness signal";
            }
            if (name == "DatasetSelected")
                rig.post(std::make_shared<ZQRDatasetSelectedSignal>());
            else if (name == "SurfaceStable")
                rig.post(std::make_shared<ZQRSurfaceStableSignal>());
            else
                rig.post(std::make_shared<ZQRManipulatorReadySignal>(std::weak_ptr<ZQRManipulator>()));
        }
        const auto explores = rig.take();
        // Two requests give two explores: the initial view is not added when requests were
        // waiting. ASSERT rather than EXPECT, because the indexing below would run past the end of
        // a shorter list.
        ASSERT_EQ(explores.size(), 2u);
        // The focus starts on hall-0, whose connected floors are annex-1 and annex-2. The annex
        // therefore opens on annex-2, the last one listed, and not on its default annex-0.
        EXPECT_EQ(sceneText(explores[0]->getMScene()), "{Building ID:annex, Floor ID:annex-2}");
        EXPECT_FALSE(explores[0]->getMMoveCamera());
        EXPECT_EQ(sceneText(explores[1]->getMScene()), "{Building ID:hall, Floor ID:hall-1}");
        EXPECT_EQ(targetTexts(explores[1]->getMCameraUpdate()), std::vector<std::string>{"shop"});
        EXPECT_EQ(rig.solver().getQueuedRequestCount(), 0u);
    }
}

TEST(ExploreSolver, WithoutEarlyRequestsTheInitialCameraUpdateResolves)
{
    // In the last case the initial view still comes out as eFloor with an outside scene, although
    // a later floor request in such a venue posts nothing, as RequestsResolveToTheirModeAndFocus
    // shows.
    const struct
    {
        const char* what;
        bool global;
        bool buildings;
        ZQRViewMode mode;
        std::vector<std::string> targets;
        const char* scene;
    } cases[] = {
        {"global layer", true, true, ZQRViewMode::eGlobal, {"site"}, "{Building ID:hall, Floor ID:hall-0}"},
        // The building is no known place here, so sanitising drops it; the focus stays the default scene.
        {"buildings only", false, true, ZQRViewMode::eFloor, {}, "{Building ID:hall, Floor ID:hall-0}"},
        {"neither", false, false, ZQRViewMode::eFloor, {}, "{Outside}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SolverRig rig(venueJson(c.global, c.buildings));
        rig.makeReady();
        const auto explores = rig.take();
        // Three readiness signals give one explore, not three.
        ASSERT_EQ(explores.size(), 1u);
        EXPECT_EQ(explores[0]->getMViewMode(), c.mode);
        EXPECT_EQ(targetTexts(explores[0]->getMCameraUpdate()), c.targets);
        EXPECT_EQ(sceneText(explores[0]->getMScene()), c.scene);
        EXPECT_FALSE(explores[0]->getMAnimated());
        // The camera is expected to move even in the cases where sanitising left no targets.
        EXPECT_TRUE(explores[0]->getMMoveCamera());
    }
}

TEST(ExploreSolver, EveryLaterReadinessSignalBringsTheInitialViewBack)
{
    SolverRig rig;
    rig.makeReady();
    rig.post(sceneRequest(ZQRViewMode::eFloor, "annex"));
    // The initial explore and the one for the annex. Taking them here leaves only the reaction to
    // the next signal for the check below.
    ASSERT_EQ(rig.take().size(), 2u);
    // One signal on its own is enough here, since the other two arrived earlier and still count.
    rig.post(std::make_shared<ZQRSurfaceStableSignal>());
    const auto explores = rig.take();
    ASSERT_EQ(explores.size(), 1u);
    EXPECT_EQ(explores[0]->getMViewMode(), ZQRViewMode::eGlobal);
    EXPECT_EQ(targetTexts(explores[0]->getMCameraUpdate()), std::vector<std::string>{"site"});
    // Going global keeps the focus on the annex.
    EXPECT_EQ(sceneText(explores[0]->getMScene()), "{Building ID:annex, Floor ID:annex-2}");
}

TEST(ExploreSolver, ViewModeResolution)
{
    // The table distinguishes three kinds of scene: outside, inside a building, and null. In the
    // rows below null gives the same mode as inside.
    const auto outside = ZQRSceneContext::initOutside();
    const auto inside = ZQRSceneContext::initWithBuildingID("hall", "hall-0");
    // With 0, the global layer gives eGlobal; without it, buildings give eFloor unless the scene
    // is outside, which gives eUnknown. With 1, buildings give eFloor even from outside, the layer
    // alone gives eGlobal, and neither gives eUnknown. With 2, an outside scene prefers the layer
    // and falls back to eFloor, while an inside or null scene gives eFloor. Other numbers give
    // eUnknown.
    const struct
    {
        // Kept as an int so that the table can also hold values outside the modes, such as 7 and
        // -1.
        int requested;
        bool global;
        bool buildings;
        std::shared_ptr<const ZQRSceneContext> scene;
        ZQRViewMode expected;
    } cases[] = {
        {0, true, false, outside, ZQRViewMode::eGlobal},  {0, false, true, inside, ZQRViewMode::eFloor},
        {0, false, true, nullptr, ZQRViewMode::eFloor},   {0, false, true, outside, ZQRViewMode::eUnknown},
        {1, false, true, outside, ZQRViewMode::eFloor},   {1, true, false, inside, ZQRViewMode::eGlobal},
        {1, false, false, inside, ZQRViewMode::eUnknown}, {2, true, true, outside, ZQRViewMode::eGlobal},
        {2, false, true, outside, ZQRViewMode::eFloor},   {2, true, true, inside, ZQRViewMode::eFloor},
        {2, true, true, nullptr, ZQRViewMode::eFloor},    {7, true, true, inside, ZQRViewMode::eUnknown},
        {-1, true, true, outside, ZQRViewMode::eUnknown},
    };
    for (const auto& c : cases) {
        // No readiness is needed: getViewMode is called directly, and the rig's constructor has
        // already delivered the venue.
        SolverRig rig(venueJson(c.global, c.buildings));
        EXPECT_EQ(rig.solver().getViewMode(static_cast<ZQRViewMode>(c.requested), c.scene.get()), c.expected)
            << "requested " << c.requested << ", global " << c.global << ", buildings " << c.buildings << ", "
            << sceneText(c.scene);
    }
}

TEST(ExploreSolver, RequestsResolveToTheirModeAndFocus)
{
    const struct
    {
        const char* what;
        json venue;
        std::shared_ptr<ZQRExploreRequestSignal> request;
        std::optional<ZQRViewMode> mode; // none: nothing posted
        const char* scene;
    } cases[] = {
        {"a place inside a building, mode unknown", venueJson(true, true),
         std::make_shared<ZQRExploreRequestSignal>(cameraUpdate({std::string("shop")})), ZQRViewMode::eFloor,
         "{Building ID:hall, Floor ID:hall-1}"},
        {"the global layer, mode unknown, keeps the focus", venueJson(true, true),
         std::make_shared<ZQRExploreRequestSignal>(cameraUpdate({std::string("site")})), ZQRViewMode::eGlobal,
         "{Building ID:annex, Floor ID:annex-2}"},
        {"a floor request without buildings", venueJson(true, false),
         sceneRequest(ZQRViewMode::eFloor, std::nullopt), ZQRViewMode::eGlobal, "{Outside}"},
        {"a floor request without buildings or global layer", venueJson(false, false),
         sceneRequest(ZQRViewMode::eFloor, std::nullopt), std::nullopt, ""},
        {"a floor wins over its building", venueJson(true, true),
         std::make_shared<ZQRExploreRequestSignal>(std::make_shared<const ZQRSceneUpdateVenue>(
             ZQRViewMode::eFloor, std::optional<std::string>("annex"), std::optional<std::string>("hall-1"))),
         ZQRViewMode::eFloor, "{Building ID:hall, Floor ID:hall-1}"},
        {"an unknown floor keeps the focus", venueJson(true, true),
         sceneRequest(ZQRViewMode::eFloor, std::nullopt, "nowhere"), ZQRViewMode::eFloor,
         "{Building ID:annex, Floor ID:annex-2}"},
        {"every target unknown keeps the focus", venueJson(true, true),
         std::make_shared<ZQRExploreRequestSignal>(cameraUpdate({std::string("nothing")}, ZQRViewMode::eFloor)),
         ZQRViewMode::eFloor, "{Building ID:annex, Floor ID:annex-2}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SolverRig rig(c.venue);
        rig.makeReady();
        // Moves the focus to annex-2, away from the default hall-0, so a case that keeps the focus
        // cannot be confused with one that falls back to the default scene. In venues without
        // buildings, whatever this produces is discarded by the next line.
        rig.post(sceneRequest(ZQRViewMode::eFloor, "annex"));
        rig.take();
        rig.post(c.request);
        const auto explores = rig.take();
        if (!c.mode) {
            EXPECT_TRUE(explores.empty());
            continue;
        }
        ASSERT_EQ(explores.size(), 1u);
        EXPECT_EQ(explores[0]->getMViewMode(), *c.mode);
        EXPECT_EQ(sceneText(explores[0]->getMScene()), c.scene);
        // The camera moves exactly when the explore carries a camera update, so scene requests
        // change only the focus.
        EXPECT_EQ(explores[0]->getMMoveCamera(), explores[0]->getMCameraUpdate() != nullptr);
    }
}

TEST(ExploreSolver, SanitisingKeepsTheFocalPointKnownPlacesAndValidPositionsOnly)
{
    const struct
    {
        const char* what;
        std::vector<ZQRCameraTarget> targets;
        std::vector<std::string> kept;
    } cases[] = {
        {"the focal point", {ZQRCameraFocalPoint{}}, {"<focal point>"}},
        {"the focal point's text is no focal point", {std::string("CAMERA_FOCAL_POINT")}, {}},
        {"known and unknown places in order",
         {std::string("kiosk"), std::string("nothing"), ZQRCameraFocalPoint{}, std::string("shop")},
         {"kiosk", "<focal point>", "shop"}},
        // No position utilities: no position is valid.
        {"a position", {ZQRPosition(46.5, 6.6, 0.0)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SolverRig rig;
        // sanitizeTargets works before readiness, since the places came with the constructor.
        // Wrapping its result in a camera update allows targetTexts to be reused. Order survives:
        // kiosk, nothing, focal point, shop becomes kiosk, focal point, shop.
        EXPECT_EQ(targetTexts(cameraUpdate(rig.solver().sanitizeTargets(c.targets))), c.kept);
    }

    // A place of that very text makes the text a place.
    SolverRig rig;
    // From here on the text is found among the places, so the same string that was dropped in the
    // table above is kept, as a string and not as a focal point.
    rig.pois().add("CAMERA_FOCAL_POINT", "hall_1");
    EXPECT_EQ(targetTexts(cameraUpdate(rig.solver().sanitizeTargets({std::string("CAMERA_FOCAL_POINT")}))),
              std::vector<std::string>{"CAMERA_FOCAL_POINT"});

    // The focal point alone keeps the focus and travels on in the explore.
    rig.makeReady();
    rig.post(sceneRequest(ZQRViewMode::eFloor, "annex"));
    rig.take();
    rig.post(
        std::make_shared<ZQRExploreRequestSignal>(cameraUpdate({ZQRCameraFocalPoint{}}, ZQRViewMode::eFloor)));
    const auto explores = rig.take();
    ASSERT_EQ(explores.size(), 1u);
    EXPECT_EQ(sceneText(explores[0]->getMScene()), "{Building ID:annex, Floor ID:annex-2}");
    EXPECT_EQ(targetTexts(explores[0]->getMCameraUpdate()), std::vector<std::string>{"<focal point>"});
}

TEST(ExploreSolver, ABuildingConnectedToTheFocusedFloorOpensOnTheConnectedFloor)
{
    const struct
    {
        const char* focusFloor;
        const char* scene;
    } cases[] = {
        // The hall's ground floor shows two annex floors: the last one listed wins.
        {"hall-0", "{Building ID:annex, Floor ID:annex-2}"},
        // Connected to no annex floor: the annex's default floor.
        {"hall-1", "{Building ID:annex, Floor ID:annex-0}"},
        {"hall-b1", "{Building ID:annex, Floor ID:annex-0}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focusFloor);
        SolverRig rig;
        rig.makeReady();
        // Puts the focus on the floor under test; the take() that follows drops this explore along
        // with the initial one.
        rig.post(sceneRequest(ZQRViewMode::eFloor, std::nullopt, c.focusFloor));
        rig.take();
        rig.post(sceneRequest(ZQRViewMode::eFloor, "annex"));
        const auto explores = rig.take();
        ASSERT_EQ(explores.size(), 1u);
        // hall-1 lists only "nowhere", a floor that no building has, and hall-b1 lists nothing.
        // Both therefore end at annex-0, the annex floor with levelIndex 0.
        EXPECT_EQ(sceneText(explores[0]->getMScene()), c.scene);
    }
}

TEST(ExploreSolver, TheExploreCarriesTheRequestsFlagsAndASceneUpdateMovesNoCamera)
{
    SolverRig rig;
    rig.makeReady();
    rig.take();
    auto scene = sceneRequest(ZQRViewMode::eFloor, "hall");
    // The two requests get different flags and reasons, so values leaking from one explore into
    // the other would show. They are set before posting, because the solver reads them while
    // post() runs.
    scene->setMAnimated(false);
    scene->setMAnimationDuration(2.5f);
    scene->setMCameraMoveReason(ZQRCameraMoveReason::eAPI);
    rig.post(scene);
    auto camera = std::make_shared<ZQRExploreRequestSignal>(cameraUpdate({std::string("shop")}), true);
    camera->setMCameraMoveReason(ZQRCameraMoveReason::eGesture);
    rig.post(camera);
    const auto explores = rig.take();
    ASSERT_EQ(explores.size(), 2u);
    EXPECT_EQ(explores[0]->getMCameraUpdate(), nullptr);
    EXPECT_FALSE(explores[0]->getMMoveCamera());
    EXPECT_FALSE(explores[0]->getMAnimated());
    // 2.5 is exactly representable as a float, so plain equality is enough as long as the duration
    // is passed on unchanged.
    EXPECT_EQ(explores[0]->getMAnimationDuration(), 2.5f);
    EXPECT_EQ(explores[0]->getMCameraMoveReason(), ZQRCameraMoveReason::eAPI);
    EXPECT_TRUE(explores[1]->getMMoveCamera());
    EXPECT_TRUE(explores[1]->getMAnimated());
    EXPECT_EQ(explores[1]->getMCameraMoveReason(), ZQRCameraMoveReason::eGesture);
}
