// The map's taps on the sample venue, on the real engine: the position under the finger is on the explored
// floor inside the explored building's outline and in the global layer's scene outside it; drags carry no
// position; of taps that pile up before the loop idles the last is told; an engine view without a size gives
// no position.
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "map/QxIMapModule.h"
#include "map/QxPOIDescriptor.h"
#include "platform/views/Window.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxLayerManager.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/cameracontrol/ZQRMapDragGestureSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/interaction/ZQRMapInteractionDispatcher.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/interaction/ZQRTouchGestureRecognizer.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"

#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Phase = platform::Window::TouchPhase;
using Strings = std::vector<std::string>;

namespace {

// The map module's descriptions of places as POIs.
class ModulePoiDao : public ZQRPoiDao
{
public:
    explicit ModulePoiDao(QxIMapModule* module) : mModule(module) {}
    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override
    {
        QxMapModule::QxPOIDescriptor descriptor;
        if (!mModule->getPOIDescriptor(placeId, descriptor))
            return nullptr;
        return std::make_shared<ZQRPoi>(descriptor);
    }
    void remove(const std::string&) override {}

private:
    QxIMapModule* mModule;
};

// Whether gestures are described with their coordinates, or by their scene alone.
bool msWithCoordinates = false;

std::string describeGestureScene(const ZQRSignal& signal)
{
    const std::optional<ZQRPosition>* position = nullptr;
    if (const auto* tap = dynamic_cast<const ZQRMapTapGestureSignal*>(&signal))
        position = &tap->getMPosition();
    if (const auto* drag = dynamic_cast<const ZQRMapDragGestureSignal*>(&signal))
        position = &drag->getMPosition();
    if (!position || !*position)
        return "none";
    if (msWithCoordinates)
        return (*position)->description();
    return (*position)->getScene() ? (*position)->getScene()->description() : "no scene";
}

} // namespace

TEST(MapInteractionOnTheSampleVenue, ATapTellsThePositionOnTheExploredFloorOrOutside)
{
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    const auto loader = map.component<ZQRMapLoader>();
    const auto dispatcher = map.component<ZQRMapInteractionDispatcher>();
    ASSERT_NE(dispatcher, nullptr);
    QxIMapModule* module = loader->getMQxApplication()->getMapModule();
    ASSERT_NE(module, nullptr);

    // The POIs, as the place data source will give them; the ground floor drawn, as the layer manager will
    // show it.
    auto poiDao = std::make_shared<ModulePoiDao>(module);
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRPlaceDataLoadedSignal>(nullptr, nullptr, poiDao), &map.view());
    for (const auto& layer : map.engine()->getLayerManager()->getLayers())
        layer->setVisible(layer->getName() == "main-0");
    // Straight down on the centre's ground floor, off the atrium that the floor leaves open.
    const std::shared_ptr<ZQRPoi> building = poiDao->get("main");
    ASSERT_NE(building, nullptr);
    const auto utils = map.component<ZQRUtilsController>();
    ASSERT_NE(utils, nullptr);
    std::shared_ptr<ZQRPositionUtils> positionUtils = utils->getMPositionUtils();
    ASSERT_NE(positionUtils, nullptr);
    const QxEngine::QxPositionToolbox& toolbox = *positionUtils->getMQxPositionToolbox();
    QxEngine::QxIViewPoint above;
    above.mPosition = building->getCenter();
    toolbox.convert(above.mPosition, toolbox.getSceneSRS());
    above.mPosition.mYOrLatitude -= 20.0;
    above.mPosition.mZOrAltitude = 150.0;
    above.mPitch = -90.0;
    map.engine()->getLayoutManager()->setViewpoint(above);
    ASSERT_TRUE(map.waitUntil([&] {
        loader->getMQxEAGLView()->requestRendering();
        QxEngine::QxPosition picked;
        return positionUtils->pickGeographicPointWithX(0.5, 0.5, picked) &&
               positionUtils->pickGeographicPointWithX(0.3, 0.5, picked);
    })) << "the floor is drawn under the camera";
    const auto engineView = loader->getMQxEAGLView();
    const auto windowPoint = [&](double x, double y) {
        return engineView->convertPointToView(
            {x * engineView->getBounds().size.width, y * engineView->getBounds().size.height}, nullptr);
    };
    const platform::Point first = windowPoint(0.5, 0.5), second = windowPoint(0.3, 0.5);

    // Which floor a tap is on depends on the building explored: the centre's floor inside the centre's
    // outline (the map gives it as one open ring), the global layer outside the outline of the pavilion.
    SignalLog log(&map.view(), {"MapTapGesture", "MapDragGesture"}, describeGestureScene);
    const auto explore = [&](const char* buildingID, const char* floorID) {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRExploreSignal>(ZQRViewMode::eFloor,
                                               ZQRSceneContext::initWithBuildingID(buildingID, floorID), nullptr,
                                               false, false, nullptr, 0.0f),
            &map.view());
        map.advance(0.0);
    };
    const auto touch = [&](std::vector<std::pair<Phase, platform::Point>> touches) {
        for (const auto& [phase, point] : touches)
            map.window().sendTouch(phase, point);
        map.advance(0.05);
        return log.take();
    };
    const auto tapAt = [&](const platform::Point& point) {
        return touch({{Phase::eBegan, point}, {Phase::eEnded, point}});
    };
    const std::string onFloor = ZQRSceneContext("main", "main-0").description();
    const std::string outside = ZQRSceneContext().description();
    explore("main", "main-0");
    EXPECT_EQ(tapAt(first), Strings{"MapTapGesture " + onFloor});
    explore("annex", "annex-0");
    EXPECT_EQ(tapAt(first), Strings{"MapTapGesture " + outside});

    // A drag carries no position; of two taps that pile up before the loop idles, the last is told.
    explore("main", "main-0");
    EXPECT_EQ(touch({{Phase::eBegan, first}, {Phase::eMoved, second}, {Phase::eEnded, second}}),
              (Strings{"MapTapGesture " + onFloor, "MapDragGesture none"}));
    msWithCoordinates = true;
    const Strings firstAlone = tapAt(first), secondAlone = tapAt(second);
    ASSERT_NE(firstAlone, secondAlone);
    EXPECT_EQ(
        touch({{Phase::eBegan, first}, {Phase::eEnded, first}, {Phase::eBegan, second}, {Phase::eEnded, second}}),
        secondAlone);
    msWithCoordinates = false;

    // An engine view without a size: no point to pick under the finger, so no position rather than a pick at
    // the quotient of zeros.
    ZQREAGLView sizeless(platform::Rect{{0, 0}, {0, 0}});
    auto& recognizer = *dispatcher->getMGestureRecognizer();
    ASSERT_TRUE(
        dispatcher->gestureRecognizerShouldReceiveTouch(recognizer, platform::Touch(engineView.get(), first)));
    ASSERT_TRUE(dispatcher->getMTouchGeographicPosition().has_value());
    EXPECT_TRUE(dispatcher->gestureRecognizerShouldReceiveTouch(recognizer, platform::Touch(&sizeless, {0, 0})));
    EXPECT_FALSE(dispatcher->getMTouchGeographicPosition().has_value());
}
