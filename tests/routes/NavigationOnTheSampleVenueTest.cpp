// The navigation controller with a real navigation of the sample venue, through the public map view and the
// shipped state machine: the route and its navigation come from the engine's routing and navigation modules;
// the instruction source's and the overlay's answers, and the accepted locations, are posted by the test.
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include "application/QxIApplication.h"
#include "camera/ZQRCameraUpdate.h"
#include "framework/ZQRLocation.h"
#include "map/QxIMapModule.h"
#include "routes/ZQRRouteRequest.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationModule.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/navigation/ZQRInstructionIndex.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRInstructionsGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationController.h"
#include "sdk/navigation/ZQRNavigationOverlayGeneratedSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The instruction changes, and the navigation's camera moves (the only ones with its paddings) as their
// number of targets and whether they animate.
std::string describeSampleNavigationSignal(const ZQRSignal& signal)
{
    if (const auto* instruction = dynamic_cast<const ZQRInstructionSignal*>(&signal)) {
        const uint64_t previous = instruction->getMPreviousInstructionIndex();
        return std::to_string(instruction->getMInstructionIndex()) + " after " +
               (previous == ZQRInstructionIndexNone ? "none" : std::to_string(previous));
    }
    if (const auto* explore = dynamic_cast<const ZQRExploreRequestSignal*>(&signal)) {
        const ZQRCameraUpdate* update = explore->getMCameraUpdate().get();
        if (!update || update->getPaddingTop() != ZQRNavigationController::mscPaddingTop)
            return "other";
        return std::to_string(update->getTargets().size()) + (explore->getMAnimated() ? " animated" : " at once");
    }
    return {};
}

} // namespace

// From the Fresh Market on the ground floor to the Pizzeria Napoli on the second: the display comes up with
// the overview of the instructions on the ground floor, then a location in the middle of each later
// instruction's stretch, fed in walking order, makes that instruction current, one after the other.
TEST(NavigationOnTheSampleVenue, LocationsAlongTheRouteMoveTheCurrentInstructionInOrder)
{
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    map.advance(2.0);
    const auto loader = map.component<ZQRMapLoader>();
    const auto utilities = map.component<ZQRUtilsController>();
    ASSERT_TRUE(loader && utilities && utilities->getMPositionUtils());
    QxApplication::QxIApplication* application = loader->getMQxApplication();
    ASSERT_NE(application, nullptr);
    const ZQRPositionUtils& positionUtils = *utilities->getMPositionUtils();

    std::map<std::string, std::string> names;
    application->getMapModule()->getPOINames(names);
    const auto node = [&](const std::string& name) {
        for (const auto& [placeID, placeName] : names)
            if (placeName == name)
                return application->getRoutingModule()->getRoutingSolver()->getRoutingNodeForPlaceID(placeID);
        return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>();
    };
    QxRoutingModule::QxIRouteRequestParameters routeRequest;
    routeRequest.mOrigin = node("Fresh Market");
    routeRequest.mDestinations.push_back(node("Pizzeria Napoli"));
    ASSERT_TRUE(routeRequest.mOrigin && routeRequest.mDestinations.front());
    QxNavigationModule::QxINavigationRequestParameters navigationRequest;
    navigationRequest.mRoute = application->getRoutingModule()->getRoutingSolver()->computeRoute(routeRequest);
    ASSERT_TRUE(navigationRequest.mRoute);
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation =
        application->getNavigationModule()->computeNavigation(navigationRequest);
    ASSERT_TRUE(navigation);
    const uint32_t count = navigation->getNumberOfInstructions();
    ASSERT_GE(count, 3u);

    // The overview frames the leading run of instructions on the first one's floor, every position placed.
    const std::string firstLayer = navigation->getInstruction(0)->getLayerName();
    size_t overviewTargets = 0;
    for (uint32_t k = 0; k < count && navigation->getInstruction(k)->getLayerName() == firstLayer; ++k)
        overviewTargets += navigation->getInstruction(k)->getPositions().size();
    ASSERT_LT(overviewTargets, [&] {
        size_t all = 0;
        for (uint32_t k = 0; k < count; ++k)
            all += navigation->getInstruction(k)->getPositions().size();
        return all;
    }()) << "the route should leave the ground floor";

    SignalLog log(&map.view(), {"NavigationDisplayReady", "Instruction", "ExploreRequest"},
                  describeSampleNavigationSignal);
    const auto take = [&log] {
        Strings lines;
        for (std::string& line : log.take())
            if (line != "ExploreRequest other")
                lines.push_back(std::move(line));
        return lines;
    };
    ZQRMapView* view = &map.view();
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteRequestSignal>(std::make_shared<ZQRRouteRequest>(), nullptr, navigation), view);
    map.advance(0.0);
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRInstructionsGeneratedSignal>(std::vector<ZQRInstruction>{}), view);
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRNavigationOverlayGeneratedSignal>(),
                                                           view);
    map.advance(0.1);
    EXPECT_EQ(take(), (Strings{"NavigationDisplayReady", "Instruction 0 after none",
                               "ExploreRequest " + std::to_string(overviewTargets) + " at once"}));

    Strings expected;
    for (uint32_t k = 1; k < count; ++k) {
        const auto instruction = navigation->getInstruction(k);
        const std::vector<QxEngine::QxPosition>& positions = instruction->getPositions();
        ASSERT_FALSE(positions.empty()) << k;
        // Halfway along the stretch's first segment: past the instruction's start, short of its end.
        QxEngine::QxPosition middle = positions.front();
        if (positions.size() > 1) {
            middle.mXOrLongitude = (positions[0].mXOrLongitude + positions[1].mXOrLongitude) * 0.5;
            middle.mYOrLatitude = (positions[0].mYOrLatitude + positions[1].mYOrLatitude) * 0.5;
        }
        ZQRPosition located(0.0, 0.0, 0.0);
        ASSERT_TRUE(positionUtils.convertQxPosition(middle, instruction->getLayerName(), located)) << k;
        // As the location bridge posts an accepted location; no time passes, so the camera moves that each
        // instruction starts are replaced before they draw a frame.
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLocationDataSignal>(std::make_shared<const ZQRLocation>(located, -1.0, 3.0)),
            view);
        map.advance(0.0);
        expected.push_back("Instruction " + std::to_string(k) + " after " + std::to_string(k - 1));
        expected.push_back("ExploreRequest " + std::to_string(positions.size()) + " animated");
    }
    EXPECT_EQ(take(), expected);
    const auto controller = map.component<ZQRNavigationController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getMCurrentInstructionIndex(), count - 1);
}
