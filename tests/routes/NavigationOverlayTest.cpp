// The navigation overlay of the shipped state machine on a real route of the sample venue that changes
// floors: the display handshake with the navigation controller, the decorators it builds per instruction,
// how a move of the current instruction restyles them, and the tear-down.
#include "NavigationFakes.h"
#include "SampleVenueRoute.h"

#include "application/QxIEngine.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "routes/ZQRRouteRequest.h"
#include "routing/QxINavigationInstruction.h"
#include "scene/QxQuery.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/navigation/ZQRInstructionIndex.h"
#include "sdk/navigation/ZQRInstructionRequestSignal.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRNavigationDestroyRequestSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/navigationoverlay/ZQRChangeFloorLabelInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRManeuverInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRNavigationOverlay.h"
#include "sdk/navigationoverlay/ZQRPathInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRPinInstructionDecorator.h"
#include "sdk/overlays/ZQROverlayViewManager.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The log is limited to these five names, so the exact lists compared below check both which of
// them arrive and in what order. Other signals, such as the camera's, leave no entry.
const Strings mscOverlaySignals = {"NavigationOverlayGenerated", "NavigationDisplayReady",
                                   "NavigationDestroyRequest", "NavigationOverlayDestroyed", "Instruction"};

// Adds the index to Instruction entries, giving "Instruction 3". The other signals get an empty
// description and are logged by bare name.
std::string describeInstruction(const ZQRSignal& signal)
{
    if (const auto* instruction = dynamic_cast<const ZQRInstructionSignal*>(&signal))
        return std::to_string(instruction->getMInstructionIndex());
    return {};
}

// The kinds of an instruction's decorators in order.
std::string kindsOf(const ZQRNavigationOverlay::Decorators& decorators)
{
    // The result is compared as text with lists built in the test, so the separators and the order
    // of the decorators count.
    std::string kinds;
    for (const auto& decorator : decorators) {
        if (!kinds.empty())
            kinds += ", ";
        // Pins and maneuver markers carry their type number into the text, so a right kind with a
        // wrong type also fails the comparison. A path or a bubble is named by kind alone.
        if (const auto* pin = dynamic_cast<const ZQRPinInstructionDecorator*>(decorator.get()))
            kinds += "pin " + std::to_string(pin->getMManeuverType());
        else if (const auto* maneuver = dynamic_cast<const ZQRManeuverInstructionDecorator*>(decorator.get()))
            kinds += "maneuver " + std::to_string(maneuver->getMManeuverType());
        else if (dynamic_cast<const ZQRPathInstructionDecorator*>(decorator.get()))
            kinds += "path";
        else if (dynamic_cast<const ZQRChangeFloorLabelInstructionDecorator*>(decorator.get()))
            kinds += "bubble";
        else
            kinds += "other";
    }
    return kinds;
}

// Counts by class over the whole scene, including lines that do not belong to the navigation.
// Callers therefore take a count beforehand and compare against it.
size_t linesInScene(SampleVenueMap& map)
{
    QxEngine::QxQuery query;
    query.where("class", QxEngine::QxQuery::eEqual, "Qx3DModule::QxLine");
    return map.engine()->query(query).size();
}

// Gives the first maneuver decorator of the instruction, or null when it has none, as where a pin
// takes its place. The index must have an entry, since at() throws otherwise. The pointer is
// borrowed from the overlay's decorators and must not be used after they go.
const ZQRManeuverInstructionDecorator* maneuverOf(const ZQRNavigationOverlay& overlay, int32_t index)
{
    for (const auto& decorator : overlay.getMNavigationOverlay().at(index))
        if (const auto* maneuver = dynamic_cast<const ZQRManeuverInstructionDecorator*>(decorator.get()))
            return maneuver;
    return nullptr;
}

} // namespace

// One run through the overlay's life: build, theme change, move of the current instruction,
// tear-down. Each stage starts from the state the one before left, and each take() must empty the
// log for the next exact comparison to hold.
TEST(NavigationOverlayOnTheSampleVenue, ShowsEveryInstructionFollowsTheCurrentOneAndGoesAway)
{
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    map.advance(1.0);
    const auto navigation = sampleVenueNavigation(map);
    ASSERT_TRUE(navigation);
    const auto overlay = map.component<ZQRNavigationOverlay>();
    ASSERT_TRUE(overlay);
    const uint32_t count = navigation->getNumberOfInstructions();
    // The move further down goes to instruction 3 and needs a marker beyond it, so the route must
    // reach at least indices 4 and 5.
    ASSERT_GE(count, 6u);

    // What each instruction should show, by its corrected type.
    Strings expected;
    bool floorChange = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t type = ZQRNavigationUtils::correctManeuverType(navigation, i);
        // The first instruction has an extra pin ahead of its own decorators: with a corrected
        // type of 3 it would read "pin 10, maneuver 3, path".
        std::string kinds = i == 0 ? "pin 10, " : "";
        // A bubble is expected only when another instruction follows, so a floor change on the
        // last one gets none.
        if ((type == eGoUp || type == eGoDown) && i + 1 < count) {
            floorChange = true;
            kinds += "bubble, ";
        }
        kinds += (type == eEnd || type == eWaypoint ? "pin " : "maneuver ") + std::to_string(type) + ", path";
        expected.push_back(kinds);
    }
    // Without a floor change the bubble checks below would have nothing to look at.
    ASSERT_TRUE(floorChange) << "the route should change floors";

    const size_t linesBefore = linesInScene(map);
    SignalLog log(&map.view(), mscOverlaySignals, describeInstruction);
    // Posted to the view like any route request, so the state machine drives the overlay and the
    // controller. Nothing is handled until the map advances.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteRequestSignal>(std::make_shared<ZQRRouteRequest>(), nullptr, navigation),
        &map.view());
    map.advance(0.1);
    // The order is the handshake: the overlay reports its decorators first, then the display is
    // ready, and only then does instruction 0 become current.
    EXPECT_EQ(log.take(), (Strings{"NavigationOverlayGenerated", "NavigationDisplayReady", "Instruction 0"}));
    ASSERT_EQ(overlay->getMNavigationOverlay().size(), count);
    Strings built;
    size_t paths = 0;
    for (const auto& [index, decorators] : overlay->getMNavigationOverlay()) {
        built.push_back(kindsOf(decorators));
        // A path decorator may hold no lines, so only those with at least one are counted.
        for (const auto& decorator : decorators)
            if (const auto* path = dynamic_cast<const ZQRPathInstructionDecorator*>(decorator.get()))
                paths += path->getMLines().empty() ? 0 : 1;
    }
    EXPECT_EQ(built, expected);
    // Every line is shown once the display is ready.
    EXPECT_GT(paths, count / 2);
    // Each path with lines accounts for ten line objects in the scene: 6 such paths would add 60
    // to the earlier count.
    EXPECT_EQ(linesInScene(map), linesBefore + 10 * paths);
    // Every floor-change bubble is one of the overlay view manager's views, under its instruction's id.
    const auto manager = map.component<ZQROverlayViewManager>();
    ASSERT_TRUE(manager);
    size_t bubbles = 0;
    for (const auto& [index, decorators] : overlay->getMNavigationOverlay())
        for (const auto& decorator : decorators)
            if (const auto* bubble =
                    dynamic_cast<const ZQRChangeFloorLabelInstructionDecorator*>(decorator.get())) {
                ++bubbles;
                EXPECT_EQ(bubble->viewID(), "ZQRChangeFloorLabelInstructionDecorator-" + std::to_string(index));
                EXPECT_EQ(manager->getMViews().count(bubble->viewID()), 1u) << index;
            }
    EXPECT_GE(bubbles, 1u);

    // Current 0: that marker is the large one on top, the others are ordered by index.
    for (uint32_t i = 0; i < count; ++i) {
        const ZQRManeuverInstructionDecorator* maneuver = maneuverOf(*overlay, int32_t(i));
        // Instructions marked by a pin alone, or whose marker has no point, have no values to
        // check here.
        if (!maneuver || !maneuver->getMPoint())
            continue;
        // The current marker sits at -993 and the others step down from -800, so instruction 2 has
        // -802. The cast keeps the subtraction signed; with the unsigned i it would wrap around to
        // 4294966494.
        EXPECT_EQ(maneuver->getMPoint()->getZIndex(), i == 0 ? -993 : -800 - int(i)) << i;
        EXPECT_FLOAT_EQ(maneuver->getMPoint()->editMarker(0)->asIconMarker()->getScale(), i == 0 ? 9.0f : 7.5f)
            << i;
    }

    // A theme change hands every decorator the overlay's new dictionary, one object for all.
    const ZQRNavigationColorDictionaryPtr before = overlay->getMColorDictionary();
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRThemeUpdatedSignal>(), &map.view());
    map.advance(0.1);
    ASSERT_TRUE(overlay->getMColorDictionary());
    // Compares the objects, not their colours: the theme change has to produce a new dictionary
    // even if its contents are equal.
    EXPECT_NE(overlay->getMColorDictionary(), before);
    size_t recoloured = 0;
    for (const auto& [index, decorators] : overlay->getMNavigationOverlay())
        for (const auto& decorator : decorators) {
            const auto* point = dynamic_cast<const ZQRPointInstructionDecorator*>(decorator.get());
            const auto* path = dynamic_cast<const ZQRPathInstructionDecorator*>(decorator.get());
            const auto* bubble = dynamic_cast<const ZQRChangeFloorLabelInstructionDecorator*>(decorator.get());
            // A decorator of any other kind yields null here, which fails against the dictionary
            // just checked to be non-null.
            const ZQRNavigationColorDictionaryPtr held = point    ? point->getMColorDictionary()
                                                         : path   ? path->getMColorDictionary()
                                                         : bubble ? bubble->getMColorDictionary()
                                                                  : nullptr;
            EXPECT_EQ(held, overlay->getMColorDictionary()) << index;
            ++recoloured;
        }
    // Each instruction has at least a marker or pin and a path, and the first has one more pin: 6
    // instructions give at least 13. This keeps the loop above from passing on too few decorators.
    EXPECT_GE(recoloured, 2u * count + 1u);

    // A move from 0 to 3 restyles 0 to 3 only: instruction 5's marker keeps what was set on it meanwhile.
    Qx3DModule::QxPoint* outside = nullptr;
    // Takes the first maneuver marker at index 4 or later, whichever instruction that is; pins are
    // passed over.
    for (int32_t i = 4; i < int32_t(count) && !outside; ++i)
        if (const ZQRManeuverInstructionDecorator* maneuver = maneuverOf(*overlay, i))
            outside = maneuver->getMPoint().get();
    ASSERT_NE(outside, nullptr);
    // A value the overlay does not use for its markers, so finding it again after the move shows
    // that the marker was left alone.
    outside->setZIndex(12345);
    // The markers inside the range get the same value. Otherwise 1 and 2 would still hold -801 and
    // -802 from before, and the check after the move would pass without any restyling.
    for (int32_t i = 0; i <= 3; ++i) {
        const ZQRManeuverInstructionDecorator* maneuver = maneuverOf(*overlay, i);
        if (maneuver && maneuver->getMPoint())
            maneuver->getMPoint()->setZIndex(12345);
    }
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRInstructionRequestSignal>(3),
                                                           &map.view());
    map.advance(0.1);
    EXPECT_EQ(log.take(), (Strings{"Instruction 3"}));
    EXPECT_EQ(outside->getZIndex(), 12345);
    for (int32_t i = 0; i <= 3; ++i) {
        const ZQRManeuverInstructionDecorator* maneuver = maneuverOf(*overlay, i);
        if (maneuver && maneuver->getMPoint()) {
            // Instruction 0 drops back to -800, 1 and 2 return to -801 and -802, and 3 takes over
            // -993.
            EXPECT_EQ(maneuver->getMPoint()->getZIndex(), i == 3 ? -993 : -800 - i) << i;
        }
    }

    // Leaving the route state takes everything off the map.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapRequestSignal>(), &map.view());
    map.advance(0.1);
    EXPECT_EQ(log.take(), (Strings{"NavigationDestroyRequest", "NavigationOverlayDestroyed"}));
    EXPECT_TRUE(overlay->getMNavigationOverlay().empty());
    EXPECT_FALSE(overlay->getMQxNavigation());
    // Back to the count from before the route, not to zero, as the scene may have lines of its
    // own.
    EXPECT_EQ(linesInScene(map), linesBefore);
    EXPECT_TRUE(manager->getMViews().empty());
}

// Creation and destruction run in later turns in the order they were asked: a destroy request that comes
// while the creation waits still sees the decorators built and announced before they go. A navigation
// without instructions is announced all the same.
TEST(NavigationOverlayOnTheSampleVenue, ADestroyWhileTheCreationWaitsComesAfterIt)
{
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    map.advance(1.0);
    const auto navigation = sampleVenueNavigation(map);
    const auto overlay = map.component<ZQRNavigationOverlay>();
    ASSERT_TRUE(navigation && overlay);
    const size_t linesBefore = linesInScene(map);
    SignalLog log(&map.view(), {"NavigationOverlayGenerated", "NavigationOverlayDestroyed"});

    // The handlers are called directly, without the state machine, so both requests are queued
    // before any turn runs.
    overlay->handleNavigationDisplayRequest(ZQRNavigationDisplayRequestSignal(navigation, 0, nullptr));
    overlay->handleNavigationDestroyRequest(ZQRNavigationDestroyRequestSignal());
    // Still empty because the creation has not run yet, not because the destroy request cancelled
    // it; the log below shows that both took place.
    EXPECT_TRUE(overlay->getMNavigationOverlay().empty());
    // Lets the waiting turns run without moving time on.
    map.advance(0.0);
    EXPECT_EQ(log.take(), (Strings{"NavigationOverlayGenerated", "NavigationOverlayDestroyed"}));
    EXPECT_TRUE(overlay->getMNavigationOverlay().empty());
    EXPECT_EQ(linesInScene(map), linesBefore);

    const QxEngine::QxRefPtr<ScriptedNavigation> none(new ScriptedNavigation("none", {}));
    // The fake is wrapped again as the interface type that the signal takes, while the first
    // handle keeps hold of it for the rest of the test.
    overlay->handleNavigationDisplayRequest(ZQRNavigationDisplayRequestSignal(
        QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(none.get()), 0, nullptr));
    map.advance(0.0);
    // The announcement comes even with nothing to build, so whoever waits for it is not left
    // hanging. No destroy entry follows, as none was requested this time.
    EXPECT_EQ(log.take(), (Strings{"NavigationOverlayGenerated"}));
    EXPECT_TRUE(overlay->getMNavigationOverlay().empty());
}
