#pragma once
#include "foundation/QxReferenced.h"

#include <cstdint>
#include <optional>
#include <string>

namespace QxNavigationModule {
class QxINavigation;
}

// What every navigation screen shows or reports for an engine maneuver type (0 to 16): the action word, the
// list icon, the map marker and the public type of route segments, plus the kind of floor transition a routing
// attribute names. Types outside a table fall back (the unknown action, no image, public type 0, kind 4)
// instead of failing. The maneuver shown is always the corrected one: the engine types an instruction from its
// own geometry, while the screens type it from what changes at its end.
//
// The tables are fixed and built once on first use from any thread; the correction asks the engine and so
// runs on the main thread.
class ZQRNavigationUtils
{
public:
    ZQRNavigationUtils() = delete;

    // The localised action word; a type outside the table gives the unknown maneuver's word.
    static std::string actionForManeuverType(int32_t type);
    // The strings-table key of that word, for a text composed through another lookup of the same table.
    static const std::string& actionKeyForManeuverType(int32_t type);
    // The list icon's image name; none for type 0 and outside 1 to 16.
    static std::optional<std::string> imageForManeuverType(int32_t type);
    // The map marker's image name; none for type 0 and outside 1 to 16.
    static std::optional<std::string> markerNameForManeuverType(int32_t type);
    // The public maneuver type of a route segment: one less than the engine's for 1 to 16, otherwise 0.
    static int64_t maneuverTypeForManeuverType(int32_t type);

    // Instruction `instructionIndex`'s maneuver retyped from what changes between it and the next
    // instruction: none next is the end; then a modality change, a new destination (waypoint), and another
    // layer (up, down or across by the layers' heights), in that order of precedence; otherwise the engine's
    // own type stays. A navigation made without the layer-change flag keeps the engine's types. 0 (unknown)
    // for a null navigation or an index that names no instruction.
    static int32_t correctManeuverType(const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& navigation,
                                       uint32_t instructionIndex);

    // The floor-transition kind a routing attribute names: 0 "stairway", 1 "lift", 2 "escalator", 3 "unknown"
    // (exact, case-sensitive names); 4 for any other name and for none.
    static int64_t getFloorTransitionTypeFromAttribute(const std::optional<std::string>& attribute);
};
