// Host views pinned to the sample venue through the overlay view manager, on the real engine view and the
// virtual clock: where a view sits for each anchor mode, when it shows, how the views stack, and the post-draw
// callback that exists only while a view does.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/MapModulePoiDao.h"
#include "support/SampleVenueMap.h"
#include "support/TestFiles.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxIEnginePostDrawCallback.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRAnchorMode.h"
#include "framework/ZQRPosition.h"
#include "platform/drawing/Snapshot.h"
#include "platform/views/Label.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxLayerManager.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/overlays/ZQROverlayViewManager.h"
#include "sdk/overlays/ZQRViewRepositionPostDrawCallback.h"
#include "sdk/places/ZQRPoi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using QxEngine::QxRefPtr;

// Counts the frames whose post-draw callbacks ran.
class FrameCounter : public QxEngine::QxIEnginePostDrawCallback
{
public:
    void postDraw(QxEngine::QxIEngineContext*) override { ++mFrames; }
    int mFrames = 0;
};

std::shared_ptr<platform::View> boxView(double width = 100, double height = 40)
{
    return std::make_shared<platform::View>(platform::Rect{{0, 0}, {width, height}});
}

platform::Point centreOf(const platform::View& view)
{
    const platform::Rect& frame = view.getFrame();
    return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

// The sample's anchor: the venue's origin, in the middle of the centre's ground floor.
constexpr double scLatitude = 46.5191, scLongitude = 6.6323;
constexpr double scMetresPerDegreeLatitude = 111320.0;

class OverlayViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        ASSERT_TRUE(map.load());
        map.advance(1);
        manager = map.component<ZQROverlayViewManager>();
        ASSERT_TRUE(manager);
        engineView = manager->getMQxEAGLView();
        ASSERT_TRUE(engineView);
        pois = std::make_shared<MapModulePoiDao>(map.component<ZQRMapLoader>()->getMQxApplication());
        shop = pois->placeNamed("Fresh Market");
        cellar = pois->placeNamed("Wine Cellar");
        ASSERT_FALSE(shop.empty());
        ASSERT_FALSE(cellar.empty());
    }

    void exploreFloor(const std::string& floorID)
    {
        map.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, floorID));
        map.advance(2);
    }
    void exploreGlobal()
    {
        map.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode::eGlobal));
        map.advance(2);
    }
    // A frame at once, with its post-draw callbacks.
    void drawFrame() { engineView->renderScene(); }
    bool onEngineView(const std::shared_ptr<platform::View>& view) const
    {
        return view->getSuperview() == engineView.get();
    }
    // Outside the buildings, south of the centre, on the site that the global layer draws.
    ZQRPosition outside() const
    {
        return ZQRPosition(scLatitude - 32.0 / scMetresPerDegreeLatitude, scLongitude, 0);
    }
    ZQRPosition onFloor(const std::string& floorID) const
    {
        return ZQRPosition(scLatitude, scLongitude, 0, std::make_shared<ZQRSceneContext>("main", floorID));
    }
    QxEngine::QxIEngine& engine() { return *map.engine(); }

    SampleVenueMap map{{400, 800}};
    std::shared_ptr<ZQROverlayViewManager> manager;
    std::shared_ptr<ZQREAGLView> engineView;
    std::shared_ptr<MapModulePoiDao> pois;
    std::string shop, cellar;
};

TEST(OverlayViewPlacement, EachModePutsItsPointOfTheViewOnTheAnchor)
{
    // A 100 x 40 view whose anchor projects to (0.25, 0.75) in a 400 x 800 engine view: the anchor's screen
    // point is (100, 200), y counted downwards.
    const ZQRPoint point{0.25, 0.75, 0.5};
    struct Case
    {
        int64_t mode;
        platform::Point centre;
    };
    const Case cases[] = {
        {0, {150, 220}}, {1, {100, 220}}, {2, {50, 220}},   {3, {150, 200}},
        {4, {100, 200}}, {5, {50, 200}},  {6, {150, 180}},  {7, {100, 180}},
        {8, {50, 180}},  {9, {100, 200}}, {-1, {100, 200}}, {std::numeric_limits<int64_t>::min(), {100, 200}},
    };
    for (const Case& c : cases) {
        const platform::Point centre =
            ZQROverlayViewManager::centreForAnchor(point, c.mode, {100, 40}, {400, 800});
        EXPECT_EQ(centre, c.centre) << "mode " << c.mode << ": " << centre.x << ", " << centre.y;
    }
    EXPECT_EQ(kAnchorModeDefault, 7);
}

// The view follows its place's projection after each frame, with the default mode and others.
TEST_F(OverlayViewsTest, AViewSitsOnItsAnchorsScreenPointAfterEachFrame)
{
    exploreFloor("main-0");
    for (const int64_t mode : {int64_t(-1), int64_t(ZQRAnchorModeTopLeft), int64_t(kAnchorModeDefault)}) {
        SCOPED_TRACE(mode);
        const auto view = boxView();
        ASSERT_TRUE(mode == kAnchorModeDefault ? map.view().addOverlayViewID("pin", view, shop)
                                               : map.view().addOverlayViewID("pin", view, shop, mode));
        EXPECT_FALSE(view->isHidden());
        const ZQRPoint& point = manager->getMViews().at("pin").mAnchor->getMPoint();
        double x = 0, y = 0, depth = 0;
        engine().getLayoutManager()->worldToScreen(manager->getMViews().at("pin").mAnchor->getMPosition(), &x, &y,
                                                   &depth);
        EXPECT_EQ(point.x, x);
        EXPECT_EQ(point.y, y);
        EXPECT_EQ(point.z, depth);
        ASSERT_TRUE(x > 0 && x < 1 && y > 0 && y < 1 && depth > 0 && depth < 1) << "the shop is in view";
        const platform::Point centre = centreOf(*view);
        const platform::Size size = engineView->getFrame().size;
        EXPECT_NEAR(centre.x, size.width * x + (mode == ZQRAnchorModeTopLeft ? 50 : 0), 1e-9);
        EXPECT_NEAR(centre.y,
                    size.height * (1 - y) + (mode == ZQRAnchorModeTopLeft ? 20
                                             : mode == 7                  ? -20
                                                                          : 0),
                    1e-9);
        EXPECT_TRUE(map.view().removeOverlayViewID("pin"));
    }
}

// One callback, installed on the engine with the first view and taken off with the last; every operation
// draws a frame at once while the engine view draws on demand; a second add under an id replaces the view.
TEST_F(OverlayViewsTest, TheCallbackLivesWithTheViewsAndEachChangeDrawsAFrame)
{
    ASSERT_TRUE(engineView->renderOnDemand());
    const QxRefPtr<FrameCounter> frames(new FrameCounter());
    engine().addPostDrawCallback(frames);
    const auto installed = [&] {
        const auto& callbacks = engine().getPostDrawCallbacks();
        return std::count(callbacks.begin(), callbacks.end(), manager->getMPostDrawCallback());
    };
    ASSERT_TRUE(manager->getMPostDrawCallback());
    EXPECT_EQ(installed(), 0) << "made with the map, installed with the first view";

    const auto first = boxView(), second = boxView(), replacement = boxView();
    struct Step
    {
        const char* what;
        std::function<bool()> operation;
        bool result;
        long installedAfter;
        int framesDrawn;
    };
    const Step steps[] = {
        {"first add", [&] { return manager->addOverlayViewID("a", first, shop); }, true, 1, 1},
        {"second add", [&] { return manager->addOverlayViewID("b", second, outside(), 3); }, true, 1, 1},
        {"re-anchor at a position", [&] { return manager->setOverlayViewID("b", onFloor("main-1")); }, true, 1, 1},
        {"re-anchor on a place", [&] { return manager->setOverlayViewID("a", cellar); }, true, 1, 1},
        {"re-add under an id", [&] { return manager->addOverlayViewID("a", replacement, shop); }, true, 1, 1},
        {"remove one of two", [&] { return manager->removeOverlayViewID("b"); }, true, 1, 1},
        {"remove an absent id", [&] { return manager->removeOverlayViewID("b"); }, false, 1, 0},
        {"re-anchor an absent id", [&] { return manager->setOverlayViewID("b", shop); }, false, 1, 0},
        {"remove the last", [&] { return manager->removeOverlayViewID("a"); }, true, 0, 1},
        {"add again", [&] { return manager->addOverlayViewID("c", first, outside()); }, true, 1, 1},
        {"remove again", [&] { return manager->removeOverlayViewID("c"); }, true, 0, 1},
    };
    for (const Step& step : steps) {
        const int before = frames->mFrames;
        EXPECT_EQ(step.operation(), step.result) << step.what;
        EXPECT_EQ(installed(), step.installedAfter) << step.what;
        EXPECT_EQ(manager->getMPostDrawCallbackAdded(), step.installedAfter == 1) << step.what;
        EXPECT_EQ(frames->mFrames - before, step.framesDrawn) << step.what;
        if (std::string(step.what) == "re-add under an id") {
            EXPECT_FALSE(onEngineView(first)) << "the earlier view leaves the map";
            EXPECT_TRUE(onEngineView(replacement));
            EXPECT_EQ(manager->getMViews().size(), 2u);
        }
    }
    EXPECT_FALSE(onEngineView(first));
    EXPECT_FALSE(onEngineView(second));
    EXPECT_FALSE(onEngineView(replacement));
    EXPECT_TRUE(manager->getMViews().empty());
    engine().removePostDrawCallback(frames);
}

// A position is re-anchored with the default mode; a place keeps the view's mode.
TEST_F(OverlayViewsTest, ReAnchoringAtAPositionResetsTheModeAndOnAPlaceKeepsIt)
{
    const auto mode = [&](const char* id) { return manager->getMViews().at(id).mAnchor->getMAnchorMode(); };
    ASSERT_TRUE(manager->addOverlayViewID("position", boxView(), shop, ZQRAnchorModeLeft));
    ASSERT_TRUE(manager->addOverlayViewID("place", boxView(), outside(), ZQRAnchorModeLeft));
    ASSERT_TRUE(manager->setOverlayViewID("position", onFloor("main-0")));
    ASSERT_TRUE(manager->setOverlayViewID("place", cellar));
    EXPECT_EQ(mode("position"), ZQRAnchorModeBottom);
    EXPECT_EQ(mode("place"), ZQRAnchorModeLeft);
    EXPECT_EQ(manager->getMViews().at("place").mAnchor->getMLayerName(), pois->get(cellar)->getLayerName());
}

// What cannot be pinned is refused, leaving nothing on the map and no callback on the engine.
TEST_F(OverlayViewsTest, WhatCannotBeAnchoredIsRefusedAndShowsNothing)
{
    const double farAway = 1.0; // degrees: some 100 km off the venue
    struct Case
    {
        const char* what;
        std::function<bool(std::shared_ptr<platform::View>)> add;
    };
    const Case cases[] = {
        {"a position outside the map",
         [&](auto view) {
             return manager->addOverlayViewID("x", view, ZQRPosition(scLatitude + farAway, scLongitude, 0));
         }},
        {"a floor the venue does not have",
         [&](auto view) { return manager->addOverlayViewID("x", view, onFloor("main-9")); }},
        {"a building the venue does not have",
         [&](auto view) {
             return manager->addOverlayViewID(
                 "x", view,
                 ZQRPosition(scLatitude, scLongitude, 0, std::make_shared<ZQRSceneContext>("hall", "main-0")));
         }},
        {"an unknown place", [&](auto view) { return manager->addOverlayViewID("x", view, "no-such-place"); }},
        {"an empty place id", [&](auto view) { return manager->addOverlayViewID("x", view, std::string()); }},
        {"no view at a position", [&](auto) { return manager->addOverlayViewID("x", nullptr, outside()); }},
        {"no view on a place", [&](auto) { return manager->addOverlayViewID("x", nullptr, shop); }},
    };
    for (const Case& c : cases) {
        const auto view = boxView();
        EXPECT_FALSE(c.add(view)) << c.what;
        EXPECT_FALSE(view->getSuperview()) << c.what;
        EXPECT_TRUE(manager->getMViews().empty()) << c.what;
        EXPECT_FALSE(manager->getMPostDrawCallbackAdded()) << c.what;
    }
    // A failed re-anchor leaves the view where it was.
    const auto view = boxView();
    ASSERT_TRUE(manager->addOverlayViewID("x", view, shop));
    const auto anchor = manager->getMViews().at("x").mAnchor;
    EXPECT_FALSE(manager->setOverlayViewID("x", ZQRPosition(scLatitude + farAway, scLongitude, 0)));
    EXPECT_FALSE(manager->setOverlayViewID("x", "no-such-place"));
    EXPECT_EQ(manager->getMViews().at("x").mAnchor, anchor);
}

// Views show only where their anchor can be seen: their layer shown, their floor (or, for the global layer,
// any floor above ground) in focus, and a point the camera projects.
TEST_F(OverlayViewsTest, AViewShowsOnlyWhileItsAnchorCanBeSeen)
{
    const auto ground = boxView(), basement = boxView(), site = boxView(), upper = boxView();
    ASSERT_TRUE(manager->addOverlayViewID("ground", ground, shop));
    ASSERT_TRUE(manager->addOverlayViewID("basement", basement, cellar));
    ASSERT_TRUE(manager->addOverlayViewID("site", site, outside()));
    ASSERT_TRUE(manager->addOverlayViewID("upper", upper, onFloor("main-1")));
    struct Case
    {
        const char* focus; // empty: the global view
        bool ground, basement, site, upper;
    };
    const Case cases[] = {
        {"main-0", true, false, true, false},
        {"main-1", false, false, true, true},
        {"main-b1", false, true, false, false},
        {"", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.focus ? c.focus : "global");
        if (*c.focus)
            exploreFloor(c.focus);
        else
            exploreGlobal();
        drawFrame();
        EXPECT_EQ(!ground->isHidden(), c.ground);
        EXPECT_EQ(!basement->isHidden(), c.basement);
        EXPECT_EQ(!site->isHidden(), c.site);
        EXPECT_EQ(!upper->isHidden(), c.upper);
    }

    // An explore for a floor the venue does not have keeps the focus.
    exploreFloor("main-0");
    const std::string focused = manager->getMFocusedLayer();
    map.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "main-9"));
    map.advance(1);
    EXPECT_EQ(manager->getMFocusedLayer(), focused);

    // The layer hidden.
    const QxRefPtr<QxEngine::QxLayer> layer =
        engine().getLayerManager()->editLayer(manager->getMViews().at("ground").mAnchor->getMLayerName());
    ASSERT_TRUE(layer);
    layer->setVisible(false);
    drawFrame();
    EXPECT_TRUE(ground->isHidden()) << "its layer is hidden";
    EXPECT_FALSE(site->isHidden());
    layer->setVisible(true);
    drawFrame();
    EXPECT_FALSE(ground->isHidden());

    // A point with no finite altitude projects to nothing finite.
    const auto nowhere = boxView();
    ASSERT_TRUE(manager->addOverlayViewID(
        "nowhere", nowhere, ZQRPosition(scLatitude, scLongitude, std::nan(""), onFloor("main-0").getScene())));
    EXPECT_TRUE(nowhere->isHidden());
    EXPECT_FALSE(ground->isHidden());

    // The camera turned away from the venue: its points lie behind it and must not show mirrored.
    QxEngine::QxICamera& camera = *engine().getLayoutManager();
    QxEngine::QxIViewPoint away = camera.getViewpoint();
    away.mPitch = 60;
    away.mHeading += 180;
    camera.setViewpoint(away);
    drawFrame();
    const ZQRPoint behind = manager->getMViews().at("ground").mAnchor->getMPoint();
    EXPECT_FALSE(std::isfinite(behind.x) && std::isfinite(behind.y) && std::isfinite(behind.z))
        << behind.x << ", " << behind.y << ", " << behind.z;
    EXPECT_TRUE(ground->isHidden()) << "behind the camera";
    EXPECT_TRUE(site->isHidden()) << "behind the camera";
}

// After a frame nearer anchors cover farther ones, and all overlay views stay under the engine view's other
// subviews.
TEST_F(OverlayViewsTest, NearerViewsCoverFartherOnesUnderTheEngineViewsOwnSubviews)
{
    exploreFloor("main-0");
    const auto own = boxView();
    engineView->addSubview(own);
    const QxEngine::QxIViewPoint viewpoint = engine().getLayoutManager()->getViewpoint();
    // Three points on the ground along the camera's heading, the first nearest.
    const double heading = viewpoint.mHeading * M_PI / 180.0;
    const auto along = [&](double metres) {
        return ZQRPosition(scLatitude + metres * std::cos(heading) / scMetresPerDegreeLatitude,
                           scLongitude + metres * std::sin(heading) /
                                             (scMetresPerDegreeLatitude * std::cos(scLatitude * M_PI / 180.0)),
                           0, onFloor("main-0").getScene());
    };
    const auto near = boxView(), middle = boxView(), far = boxView();
    // Added farthest last, so that the order of adding alone would put it on top.
    ASSERT_TRUE(manager->addOverlayViewID("middle", middle, along(0)));
    ASSERT_TRUE(manager->addOverlayViewID("near", near, along(-15)));
    ASSERT_TRUE(manager->addOverlayViewID("far", far, along(15)));
    drawFrame();
    const auto depth = [&](const char* id) { return manager->getMViews().at(id).mAnchor->getMPoint().z; };
    ASSERT_LT(depth("near"), depth("middle"));
    ASSERT_LT(depth("middle"), depth("far"));
    const auto& subviews = engineView->getSubviews();
    const auto index = [&](const std::shared_ptr<platform::View>& view) {
        return std::find(subviews.begin(), subviews.end(), view) - subviews.begin();
    };
    EXPECT_LT(index(far), index(middle));
    EXPECT_LT(index(middle), index(near));
    EXPECT_GT(index(own), index(near)) << "the engine view's own subview stays on top";
    own->removeFromSuperview();
}

// What a user sees: a host's label pinned to a shop through the public map view, painted over the engine's
// frame with the middle of its bottom edge on the shop, and gone from the picture with the floor out of focus.
TEST(OverlayViewsOnTheSampleVenue, AHostsLabelPinnedToAShopIsDrawnOverTheMap)
{
    REQUIRE_EGL_DEVICE();
    SampleVenueMap map({320, 480});
    ASSERT_TRUE(map.load());
    map.advance(1);
    map.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "main-1"));
    map.advance(2);
    auto label = std::make_shared<platform::Label>(platform::Rect{{0, 0}, {64, 28}});
    label->setText("Books");
    label->setBold(true);
    label->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    label->setTextColor(platform::Color{1, 1, 1, 1});
    label->setBackgroundColor(platform::Color{0.16, 0.48, 0.69, 1});
    label->setCornerRadius(8);
    ASSERT_TRUE(map.view().addOverlayViewID("book-corner", label, "main-1.3"));
    map.advance(0.5);
    const auto picture = [&] {
        map.window().layoutIfNeeded();
        return platform::Snapshot::capture(map.window());
    };
    platform::Image expected;
    platform::Error error;
    if (!platform::readPng(testDataPath("places/overlay-pinned-shop.png"), expected, &error))
        ADD_FAILURE() << error.mReason;
    // The engine's text is anti-aliased by the driver: a few hundred pixels may differ.
    EXPECT_TRUE(matchesPicture(picture(), expected, 12, 0.01, "overlay-pinned-shop"));

    map.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "main-2"));
    map.advance(2);
    EXPECT_TRUE(label->isHidden()) << "its floor is not in focus";
    EXPECT_TRUE(map.view().removeOverlayViewID("book-corner"));
    EXPECT_FALSE(label->getSuperview());
}

} // namespace
