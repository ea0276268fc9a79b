// The scene view and the style bridge over a real engine view: drawing suspended by the application's
// activity and by the map view leaving its window, the engine view placed once, and the label font reaching
// the engine's font manager through the public map view.
#include "support/EglDevice.h"
#include "support/RequiredDevices.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "framework/ZQRMapView.h"
#include "map/QxIDatabase.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/Window.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRSceneView.h"
#include "sdk/parameters/ZQRStyleAPIBridge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using platform::RunLoop;

namespace {

const json mscSceneViewElement = {{"id", "sceneView"},
                                  {"handles", {{{"signal", "MapLoaded"}}, {{"signal", "SurfaceRenderRequest"}}}}};

// Leaves the shared application active, as every other test expects it.
struct ActiveAfterwards
{
    ~ActiveAfterwards() { platform::Application::sharedApplication().setActive(true); }
};

} // namespace

TEST(SceneView, TheLastOfActivityAndWindowEventsDecidesWhetherDrawingIsSuspended)
{
    enum Event
    {
        eResign,
        eBecomeActive,
        eLeaveWindow,
        eEnterWindow
    };
    const struct
    {
        const char* what;
        std::vector<Event> events;
        bool suspended;
    } cases[] = {
        {"resign active", {eResign}, true},
        {"resign, then active again", {eResign, eBecomeActive}, false},
        {"out of the window", {eLeaveWindow}, true},
        {"out of the window, back in", {eLeaveWindow, eEnterWindow}, false},
        {"out of the window while inactive, then active", {eResign, eLeaveWindow, eBecomeActive}, false},
        {"inactive while out of the window, then back in", {eLeaveWindow, eResign, eEnterWindow}, false},
        {"active, then out of the window", {eResign, eBecomeActive, eLeaveWindow}, true},
    };
    platform::VirtualClock clock;
    ActiveAfterwards restore;
    platform::Window window(platform::Rect{{0, 0}, {320, 480}});
    for (const auto& c : cases) {
        ZQRMapView mapView(ZQRMapView::WithoutLoad{});
        auto mapViewHandle = std::shared_ptr<ZQRMapView>(std::shared_ptr<ZQRMapView>{}, &mapView);
        window.addSubview(mapViewHandle);
        RunLoop::main().runUntilIdle();
        const auto sceneView = std::dynamic_pointer_cast<ZQRSceneView>(
            ZQRComponentRegistry::shared().create("ZQRSceneView", &mapView, mscSceneViewElement));
        ASSERT_TRUE(sceneView);
        auto engineView = std::make_shared<ZQREAGLView>(platform::Rect{{0, 0}, {1, 1}});
        ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(engineView),
                                                              &mapView);
        ASSERT_EQ(sceneView->getView(), engineView) << c.what;
        ASSERT_FALSE(engineView->getRenderSuspended()) << c.what;

        for (Event event : c.events) {
            switch (event) {
            case eResign:
            case eBecomeActive:
                platform::Application::sharedApplication().setActive(event == eBecomeActive);
                break;
            case eLeaveWindow:
                mapView.removeFromSuperview();
                break;
            case eEnterWindow:
                window.addSubview(mapViewHandle);
                break;
            }
            // The window's render requests travel asynchronously; the application's notices come at once.
            RunLoop::main().runUntilIdle();
        }
        EXPECT_EQ(engineView->getRenderSuspended(), c.suspended) << c.what;
        platform::Application::sharedApplication().setActive(true);
        mapView.removeFromSuperview();
        RunLoop::main().runUntilIdle();
    }
}

TEST(SceneView, PlacesTheEngineViewOnceAndTakesItOutWhenGone)
{
    platform::VirtualClock clock;
    ActiveAfterwards restore;
    ZQRMapView mapView(ZQRMapView::WithoutLoad{});
    auto sceneView = std::dynamic_pointer_cast<ZQRSceneView>(
        ZQRComponentRegistry::shared().create("ZQRSceneView", &mapView, mscSceneViewElement));
    ASSERT_TRUE(sceneView);
    int constraintsSet = 0;
    const auto constraints = [&constraintsSet] { ++constraintsSet; };

    // Before the map is loaded there is nothing to place, and activity changes touch nothing.
    sceneView->addView(&mapView, constraints);
    platform::Application::sharedApplication().setActive(false);
    platform::Application::sharedApplication().setActive(true);
    EXPECT_EQ(sceneView->getView(), nullptr);
    EXPECT_EQ(constraintsSet, 0);
    EXPECT_TRUE(mapView.getSubviews().empty());

    auto engineView = std::make_shared<ZQREAGLView>(platform::Rect{{0, 0}, {1, 1}});
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(engineView),
                                                          &mapView);
    sceneView->addView(&mapView, constraints);
    sceneView->addView(&mapView, constraints);
    EXPECT_EQ(mapView.getSubviews(), std::vector<std::shared_ptr<platform::View>>{engineView});
    EXPECT_EQ(constraintsSet, 1);

    sceneView->removeView(&mapView);
    EXPECT_EQ(engineView->getSuperview(), nullptr);
    sceneView->addView(&mapView, constraints);
    EXPECT_EQ(constraintsSet, 2);

    // Gone, it leaves the engine view to the loader, out of the map view, and hears the application no more.
    sceneView.reset();
    EXPECT_TRUE(mapView.getSubviews().empty());
    platform::Application::sharedApplication().setActive(false);
    EXPECT_FALSE(engineView->getRenderSuspended());
}

TEST(StyleBridge, TheMapViewsFontReachesTheEnginesFontManager)
{
    platform::VirtualClock clock;
    ZQRMapView mapView(platform::Rect{{0, 0}, {320, 480}});
    ZQRMapView bare(ZQRMapView::WithoutLoad{});
    EXPECT_FALSE(bare.setMapFont("DejaVuSans.ttf")) << "no style component";
    EXPECT_FALSE(mapView.setMapFont("DejaVuSans.ttf")) << "no map loaded";

    REQUIRE_EGL_DEVICE();
    // The sample bundle carries the labels' default font, DejaVu Sans, when the system has it.
    const std::string font = "DejaVuSans.ttf";
    REQUIRE_LABEL_FONT(std::string(QX_SAMPLE_BUNDLE_DIR) + "/" + font);
    auto engineView = std::make_shared<ZQREAGLView>(platform::Rect{{0, 0}, {1, 1}});
    engineView->startAnimation();
    QxApplication::QxIApplication* application = engineView->getApplication();
    ASSERT_NE(application, nullptr);
    // Fonts are looked for in the configuration's fonts folder.
    ASSERT_TRUE(application->getEngine()->getDatabase()->loadConfiguration(
        std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml", 0, ""));
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(engineView),
                                                          &mapView);
    EXPECT_FALSE(mapView.setMapFont(font + ".missing"));
    EXPECT_EQ(application->getEngine()->getLastError(), 203);
    EXPECT_TRUE(mapView.setMapFont(font));

    // A bridge of its own, told of the same engine view: once the view is gone (the map view's components
    // released it with the old tree), so is its engine, and the bridge answers as before a load.
    const auto bridge = std::dynamic_pointer_cast<ZQRStyleAPIBridge>(ZQRComponentRegistry::shared().create(
        "ZQRStyleAPIBridge", &bare, json{{"id", "styleAPIBridge"}, {"handles", {{{"signal", "MapLoaded"}}}}}));
    ASSERT_TRUE(bridge);
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(engineView), &bare);
    EXPECT_EQ(bridge->getMQxFontManager(), application->getEngine()->getFontManager());
    mapView.unloadMap();
    engineView.reset();
    EXPECT_EQ(bridge->getMQxFontManager(), nullptr);
    EXPECT_FALSE(bridge->setMapFont(font));
    RunLoop::main().runUntilIdle();
}
