#pragma once
#include <cstdint>

// How a route segment changes floor. The routing graph's attribute names behind the first four are
// "stairway", "lift", "escalator" and "unknown".
enum ZQRFloorTransitionType : int64_t
{
    ZQRFloorTransitionTypeStairway = 0,
    ZQRFloorTransitionTypeLift = 1,
    ZQRFloorTransitionTypeEscalator = 2,
    ZQRFloorTransitionTypeUnknown = 3,
    // The segment changes no floor, or none of its attributes names a transition.
    ZQRFloorTransitionTypeNone = 4
};
