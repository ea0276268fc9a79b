/*
 * Turns a navigation into the sentences and icons of its instruction list. A display request
 * stores the navigation, its route request and the kept destinations, then one pass over the
 * instructions composes each text from a precondition, an action and a near-place part and posts
 * the finished list. These parts read the stored request and destinations as well as the
 * navigation passed to them, so the members must be in place before any text is composed. Place
 * and venue data come through signals of their own and are held weakly, so every name helper has a
 * fallback for when they are gone.
 */
#include "sdk/navigation/ZQRNavigationInstructionSource.h"

#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/text/UnicodeText.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/navigation/ZQRInstructionsGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <optional>
#include <variant>

namespace {

using Instruction = QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>;

// Gives an empty reference for a null navigation or an index past the end, so callers need to test
// only the result. With 3 instructions, index 2 is the last one that reaches the engine.
Instruction instructionAt(const ZQRNavigationInstructionSource::Navigation& navigation, uint32_t index)
{
    if (!navigation || index >= navigation->getNumberOfInstructions())
        return {};
    return navigation->getInstruction(index);
}

// The instruction after `index`; none for the last (the addition must not wrap to instruction 0).
Instruction nextOf(const ZQRNavigationInstructionSource::Navigation& navigation, uint32_t index)
{
    if (index == UINT32_MAX)
        return {};
    return instructionAt(navigation, index + 1);
}

// eChangeLayer is left out on purpose: a change between layers of equal height is worded by
// building or by inside and outside, not by floor.
bool isFloorChange(int32_t type)
{
    return type == eGoUp || type == eGoDown;
}

} // namespace

ZQRNavigationInstructionSource::ZQRNavigationInstructionSource(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

// Defined here, where QxINavigation is a complete type, because destroying mQxNavigation gives its
// reference back.
ZQRNavigationInstructionSource::~ZQRNavigationInstructionSource() = default;

void ZQRNavigationInstructionSource::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRNavigationInstructionSource>()
        .handles(&ZQRNavigationInstructionSource::handleNavigationDisplayRequest)
        .handles(&ZQRNavigationInstructionSource::handlePlaceDataLoaded)
        .handles(&ZQRNavigationInstructionSource::handleParametersLoaded)
        .handles(&ZQRNavigationInstructionSource::handleMapRequest);
}

void ZQRNavigationInstructionSource::handleNavigationDisplayRequest(
    const ZQRNavigationDisplayRequestSignal& signal)
{
    // The members are replaced before the loop because generateInstruction reads the request and
    // the kept destinations from them, not from the signal. Filling them later would word the new
    // route with the old route's stops.
    mNavigationInstructions.clear();
    mQxNavigation = signal.getMQxNavigation();
    // The signal's request is already its own copy, taken when it was made.
    mRouteRequest = signal.getMRouteRequest();
    mKeptDestinations = signal.getMKeptDestinations();

    const uint32_t count = mQxNavigation ? mQxNavigation->getNumberOfInstructions() : 0;
    mNavigationInstructions.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The icon follows the corrected type, the same one the text is built from, so the two
        // agree. An unknown type has no image, but its entry is still added, which keeps list
        // positions equal to engine indices.
        const int32_t type = ZQRNavigationUtils::correctManeuverType(mQxNavigation, i);
        mNavigationInstructions.emplace_back(generateInstruction(mQxNavigation, i),
                                             ZQRNavigationUtils::imageForManeuverType(type));
    }
    // Also for a display without a navigation: the controller waits for this answer.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRInstructionsGeneratedSignal>(mNavigationInstructions), mapView);
}

// Only stores the reference. Texts already built keep the names they were made with until the next
// display request composes them again.
void ZQRNavigationInstructionSource::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPlaceDao = signal.getMPlaceDao();
}

void ZQRNavigationInstructionSource::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
}

// Forgets the displayed navigation but keeps the place data and the venue layout, which are
// replaced only by their own signals. Nothing is posted, so whoever shows the old list is not told
// from here.
void ZQRNavigationInstructionSource::handleMapRequest(const ZQRMapRequestSignal&)
{
    mNavigationInstructions.clear();
    mQxNavigation = nullptr;
    mRouteRequest.reset();
    mKeptDestinations.clear();
}

void ZQRNavigationInstructionSource::setStringLookup(StringLookup lookup)
{
    mStringLookup = std::move(lookup);
}

// Every fixed word of a sentence goes through here, so that a lookup set with setStringLookup
// applies to the whole text and not just to some of its parts.
std::string ZQRNavigationInstructionSource::text(const std::string& key) const
{
    return mStringLookup ? mStringLookup(key) : ZQRMapView::localizedString(key, "");
}

// The parts bring their own separators, and trimming removes whatever is left over at the ends. If
// the strings read "once at" and "turn right", a right turn after a lift ride to Level 2 joins to
// "once at Level 2, turn right " and comes out as "Once at Level 2, turn right".
std::string ZQRNavigationInstructionSource::generateInstruction(const Navigation& navigation, uint32_t index) const
{
    bool preconditionAllowsNear = true;
    bool actionAllowsNear = true;
    std::string joined = generateInstructionPrecondition(navigation, index, preconditionAllowsNear);
    joined += generateInstructionAction(navigation, index, actionAllowsNear);
    // Both parts must agree, since a sentence that already names a place, floor or building in
    // either half gets no further place as a hint.
    if (preconditionAllowsNear && actionAllowsNear)
        joined += generateInstructionNear(navigation, index);
    return platform::capitalizingFirstCharacter(platform::trimmingWhitespaceAndNewlines(joined));
}

// Words what the previous instruction ended with, so it looks at the corrected type of index - 1.
// A plain turn before this one gives an empty text and leaves the near-place hint allowed.
std::string ZQRNavigationInstructionSource::generateInstructionPrecondition(const Navigation& navigation,
                                                                            uint32_t index,
                                                                            bool& useNearPlaces) const
{
    useNearPlaces = true;
    // Instruction 0 has to be settled before anything computes index - 1, which would wrap around.
    // Its context is the origin of the request instead, and only an origin held as a place
    // identifier gives a text.
    if (index == 0) {
        const std::optional<ZQRRouteRequest::Stop> origin =
            mRouteRequest ? mRouteRequest->getOrigin() : std::optional<ZQRRouteRequest::Stop>();
        if (origin && std::holds_alternative<std::string>(*origin)) {
            useNearPlaces = false;
            return text("Navigation.Exit") + ": " + getPlaceNameWithPlaceID(std::get<std::string>(*origin)) + " " +
                   text("Navigation.Then") + " ";
        }
        return {};
    }
    const Instruction instruction = instructionAt(navigation, index);
    const Instruction previous = instructionAt(navigation, index - 1);
    if (!instruction || !previous)
        return {};
    const int32_t previousType = ZQRNavigationUtils::correctManeuverType(navigation, index - 1);
    // The floor named is that of the current instruction, because the change happened at the end
    // of the previous one and this one already runs on the new layer.
    if (isFloorChange(previousType)) {
        useNearPlaces = false;
        return text("Navigation.OnceAt") + " " + displayNameOfLayer(instruction->getLayerName()) + ", ";
    }
    if (previousType == eChangeLayer) {
        useNearPlaces = false;
        return text(isInstructionOutside(*instruction) ? "Navigation.OnceOutside" : "Navigation.OnceInside") +
               ", ";
    }
    // The stop being left belongs to the previous instruction; the current one already counts
    // towards the next stop. With kept destinations A and B, the previous index is 0 and the
    // current one 1, so the text says to exit A.
    if (previousType == eWaypoint) {
        useNearPlaces = false;
        const ZQRRouteRequest::Stop* destination = destinationOf(*previous);
        if (!destination)
            return {};
        if (const auto* placeID = std::get_if<std::string>(destination))
            return text("Navigation.Exit") + ": " + getPlaceNameWithPlaceID(*placeID) + " " +
                   text("Navigation.Then") + " ";
        return text("Navigation.Leave") + " " + text("Navigation.Waypoint") + " " + text("Navigation.Then") + " ";
    }
    return {};
}

// Words the maneuver itself. Types that lead to another floor, modality, building or stop name
// that target and switch the near-place hint off; all others give just the action word.
std::string ZQRNavigationInstructionSource::generateInstructionAction(const Navigation& navigation, uint32_t index,
                                                                      bool& useNearPlaces) const
{
    useNearPlaces = true;
    const Instruction instruction = instructionAt(navigation, index);
    if (!instruction)
        return {};
    const int32_t type = ZQRNavigationUtils::correctManeuverType(navigation, index);
    // Looked up by key through text() rather than with actionForManeuverType, which would bypass a
    // replaced string lookup.
    const std::string action = text(ZQRNavigationUtils::actionKeyForManeuverType(type));
    // A transition takes place between this instruction and the next, so its target is read from
    // the next one.
    const Instruction next = nextOf(navigation, index);
    if (isFloorChange(type) || type == eChangeModality || type == eChangeLayer) {
        useNearPlaces = false;
        // The corrected last instruction is always the end; only a navigation that keeps the engine's own
        // types gets here without a next one, and then there is no floor, modality or building to name.
        if (!next)
            return action + " ";
        if (isFloorChange(type))
            return action + ": " + displayNameOfLayer(next->getLayerName());
        if (type == eChangeModality)
            return action + ": " + next->getModality() + " ";
        // From here on the type is eChangeLayer. Outside to inside names only the building
        // entered, inside to outside only the one left, and inside to inside names both, as in
        // "Exit: A and Enter: B".
        if (isInstructionOutside(*instruction))
            return text("Navigation.Enter") + ": " + getBuildingNameWithFloorId(next->getLayerName()) + " ";
        const std::string exit =
            text("Navigation.Exit") + ": " + getBuildingNameWithFloorId(instruction->getLayerName());
        if (isInstructionOutside(*next))
            return exit;
        return exit + " " + text("Navigation.And") + " " + text("Navigation.Enter") + ": " +
               getBuildingNameWithFloorId(next->getLayerName());
    }
    // The destination is the instruction's own, as its leg ends there. A stop that is not a place
    // identifier, or an index without a kept destination, leaves the sentence at the bare action
    // word.
    if (type == eEnd || type == eWaypoint) {
        useNearPlaces = false;
        const ZQRRouteRequest::Stop* destination = destinationOf(*instruction);
        if (destination && std::holds_alternative<std::string>(*destination))
            return text("Navigation.ArriveAt") + " " + action + ": " +
                   getPlaceNameWithPlaceID(std::get<std::string>(*destination));
        return text("Navigation.ArriveAt") + " " + action;
    }
    // The trailing space separates the action from a near-place hint; without a hint,
    // generateInstruction trims it.
    return action + " ";
}

std::string ZQRNavigationInstructionSource::generateInstructionNear(const Navigation& navigation,
                                                                    uint32_t index) const
{
    if (index == 0)
        return {};
    const Instruction instruction = instructionAt(navigation, index);
    if (!instruction)
        return {};
    const std::vector<QxNavigationModule::QxNearPlace> nearPlaces = instruction->getNearPlaces();
    if (nearPlaces.empty())
        return {};
    return text("Navigation.Near") + ": " + getPlaceNameWithPlaceID(nearPlaces.front().mPlaceID);
}

// Place data that was never loaded or has since been released reads the same as an unknown
// identifier.
std::string ZQRNavigationInstructionSource::getPlaceNameWithPlaceID(const std::string& placeID) const
{
    const std::shared_ptr<ZQRPlaceDao> placeDao = mPlaceDao.lock();
    const std::shared_ptr<ZQRPlace> place = placeDao ? placeDao->get(placeID) : nullptr;
    if (!place)
        return text("RouteSetupView.PlaceNotAvailable");
    return place->getName().empty() ? placeID : place->getName();
}

// The result doubles as a fallback: without a venue layout the floor identifier itself goes into
// the sentence, so it never ends at an empty colon.
std::string ZQRNavigationInstructionSource::getBuildingNameWithFloorId(const std::string& floorID) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::shared_ptr<ZQRBuilding> building =
        venueLayout ? venueLayout->getBuildingForFloorId(floorID) : nullptr;
    if (!building || building->getMName().empty())
        return floorID;
    return building->getMName();
}

// False as well while no venue layout is held, so a layer change is then worded as moving between
// buildings, with layer names in place of building names.
bool ZQRNavigationInstructionSource::isInstructionOutside(
    const QxNavigationModule::QxINavigationInstruction& instruction) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    // A venue without a global layer has no outside, even for an instruction whose layer has no name.
    return venueLayout && !venueLayout->getMGlobalLayerName().empty() &&
           instruction.getLayerName() == venueLayout->getMGlobalLayerName();
}

// The pointer refers into mKeptDestinations and is valid only until the next display or map
// request changes that list. The negative check comes first because the cast to size_t would turn
// -1 into a huge number.
const ZQRRouteRequest::Stop* ZQRNavigationInstructionSource::destinationOf(
    const QxNavigationModule::QxINavigationInstruction& instruction) const
{
    const int32_t index = instruction.getDestinationIndex();
    if (index < 0 || size_t(index) >= mKeptDestinations.size())
        return nullptr;
    return &mKeptDestinations[size_t(index)];
}

// A layer the venue names nothing for (no floor draws it, no global name) reads as its own name rather than
// as an empty gap in the sentence.
std::string ZQRNavigationInstructionSource::displayNameOfLayer(const std::string& layerName) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    const std::optional<std::string> name =
        venueLayout ? venueLayout->getDisplayNameForLayerName(layerName) : std::optional<std::string>();
    return name ? *name : layerName;
}
