/*
 * Translates engine maneuver types and floor-transition names through fixed lookup tables, and
 * works out which type an instruction should be shown as. Icon and marker names both derive from
 * one table of stems, so a new type with an image needs an entry there besides its action key. A
 * miss in a table gives a fallback value rather than an error. Only correctManeuverType reads the
 * navigation; the instruction source passes its result on to the action and icon lookups.
 */
#include "sdk/navigation/ZQRNavigationUtils.h"

#include "framework/ZQRMapView.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationRequestParameters.h"

#include <map>

namespace {

using NameTable = std::map<int32_t, std::string>;

// Function-local statics: built once, under the language's own one-time guard, whichever thread comes first.

const NameTable& actionKeys()
{
    // The eUnknown entry must stay: actionKeyForManeuverType falls back to it with at(), which
    // throws if the key is missing.
    static const NameTable table = {
        {eUnknown, "Navigation.Unknown"},
        {eGoStraight, "Navigation.GoStraight"},
        {eTurnGentleRight, "Navigation.TurnGentleRight"},
        {eTurnGentleLeft, "Navigation.TurnGentleLeft"},
        {eTurnRight, "Navigation.TurnRight"},
        {eTurnLeft, "Navigation.TurnLeft"},
        {eTurnSharpRight, "Navigation.TurnSharpRight"},
        {eTurnSharpLeft, "Navigation.TurnSharpLeft"},
        {eUTurnRight, "Navigation.UTurnRight"},
        {eUTurnLeft, "Navigation.UTurnLeft"},
        {eStart, "Navigation.Start"},
        {eEnd, "Navigation.End"},
        {eGoUp, "Navigation.GoUp"},
        {eGoDown, "Navigation.GoDown"},
        {eChangeModality, "Navigation.ChangeModality"},
        {eChangeLayer, "Navigation.ChangeLayer"},
        {eWaypoint, "Navigation.Waypoint"},
    };
    return table;
}

// The icon and marker of a type share their stem ("turn_left" gives "icon_instruction_turn_left"), except the
// sharp-left marker, whose image is shipped under the name below.
const NameTable& imageStems()
{
    // eUnknown has no stem, and this is what leaves it without an icon and a marker in the two
    // tables derived from this one.
    static const NameTable table = {
        {eGoStraight, "go_straight"},
        {eTurnGentleRight, "turn_gentle_right"},
        {eTurnGentleLeft, "turn_gentle_left"},
        {eTurnRight, "turn_right"},
        {eTurnLeft, "turn_left"},
        {eTurnSharpRight, "turn_sharp_right"},
        {eTurnSharpLeft, "turn_sharp_left"},
        {eUTurnRight, "uturn_right"},
        {eUTurnLeft, "uturn_left"},
        {eStart, "start"},
        {eEnd, "end"},
        {eGoUp, "go_up"},
        {eGoDown, "go_down"},
        {eChangeModality, "change_modality"},
        {eChangeLayer, "change_layer"},
        {eWaypoint, "waypoint"},
    };
    return table;
}

const NameTable& iconNames()
{
    static const NameTable table = [] {
        NameTable names;
        for (const auto& [type, stem] : imageStems())
            names.emplace(type, "icon_instruction_" + stem);
        return names;
    }();
    return table;
}

const NameTable& markerNames()
{
    static const NameTable table = [] {
        NameTable names;
        for (const auto& [type, stem] : imageStems())
            names.emplace(type, "marker_instruction_" + stem);
        // The shipped image's name; renaming it would break bundles that provide their own.
        names[eTurnSharpLeft] = "marker_instruction_turn_shart_left";
        return names;
    }();
    return table;
}

// Shifts the engine's numbering down by one: eGoStraight, 1, becomes 0 and eWaypoint, 16, becomes
// 15. The loop relies on the types between those two being consecutive, so a type inserted among
// them would shift the public numbers after it.
const std::map<int32_t, int64_t>& publicTypes()
{
    static const std::map<int32_t, int64_t> table = [] {
        std::map<int32_t, int64_t> types;
        for (int32_t type = eGoStraight; type <= eWaypoint; ++type)
            types.emplace(type, int64_t(type) - 1);
        return types;
    }();
    return table;
}

const std::map<std::string, int64_t, std::less<>>& floorTransitionKinds()
{
    static const std::map<std::string, int64_t, std::less<>> table = {
        {"stairway", 0},
        {"lift", 1},
        {"escalator", 2},
        {"unknown", 3},
    };
    return table;
}

std::optional<std::string> nameFor(const NameTable& table, int32_t type)
{
    auto found = table.find(type);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

} // namespace

std::string ZQRNavigationUtils::actionForManeuverType(int32_t type)
{
    return ZQRMapView::localizedString(actionKeyForManeuverType(type), "");
}

// The reference points into a table that lives until the program ends, so callers may keep it.
const std::string& ZQRNavigationUtils::actionKeyForManeuverType(int32_t type)
{
    const NameTable& keys = actionKeys();
    auto found = keys.find(type);
    return found != keys.end() ? found->second : keys.at(eUnknown);
}

std::optional<std::string> ZQRNavigationUtils::imageForManeuverType(int32_t type)
{
    return nameFor(iconNames(), type);
}

std::optional<std::string> ZQRNavigationUtils::markerNameForManeuverType(int32_t type)
{
    return nameFor(markerNames(), type);
}

// The fallback 0 is also the public value of eGoStraight, so a caller cannot tell an unknown type
// from going straight by this result.
int64_t ZQRNavigationUtils::maneuverTypeForManeuverType(int32_t type)
{
    const auto& types = publicTypes();
    auto found = types.find(type);
    return found != types.end() ? found->second : 0;
}

int32_t
ZQRNavigationUtils::correctManeuverType(const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& navigation,
                                        uint32_t instructionIndex)
{
    if (!navigation)
        return eUnknown;
    const auto instruction = navigation->getInstruction(instructionIndex);
    if (!instruction)
        return eUnknown;
    const int32_t type = instruction->getManeuverType();
    // Without the flag the engine made its own transition instructions, and its types stand.
    if (!navigation->getRequestParameters().mSkipTransitionInstructions)
        return type;

    // An index at the 32-bit limit has no next instruction: the addition must not wrap to instruction 0.
    const auto next = instructionIndex < navigation->getNumberOfInstructions() - 1
                          ? navigation->getInstruction(instructionIndex + 1)
                          : QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>();
    // The last instruction becomes the end whatever type the engine gave it, which also means the
    // comparisons below can rely on a next instruction.
    if (!next)
        return eEnd;
    // The order decides when several things change at once. A step that reaches a stop and also
    // leads to a higher layer in the same modality is eWaypoint, not eGoUp; if the modality
    // changes too, it is eChangeModality.
    if (instruction->getModality() != next->getModality())
        return eChangeModality;
    if (instruction->getDestinationIndex() != next->getDestinationIndex())
        return eWaypoint;
    if (instruction->getLayerName() == next->getLayerName())
        return type;
    // Reached only when the layer names differ. Going from a layer at height 0 to one at 4 gives
    // eGoUp and the reverse eGoDown; equal heights leave eChangeLayer, such as a passage between
    // two buildings on the same level.
    const float height = instruction->getLayerHeight();
    const float nextHeight = next->getLayerHeight();
    if (nextHeight > height)
        return eGoUp;
    if (nextHeight < height)
        return eGoDown;
    return eChangeLayer;
}

// An attribute that literally says "unknown" gives 3, while a missing or unlisted one gives 4, so
// the two cases stay distinct for the caller.
int64_t ZQRNavigationUtils::getFloorTransitionTypeFromAttribute(const std::optional<std::string>& attribute)
{
    if (!attribute)
        return 4;
    const auto& kinds = floorTransitionKinds();
    auto found = kinds.find(*attribute);
    return found != kinds.end() ? found->second : 4;
}
