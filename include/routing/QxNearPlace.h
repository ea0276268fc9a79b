#pragma once

#include <string>

namespace QxNavigationModule {

// A place around a position or an instruction.
struct QxNearPlace
{
    std::string mPlaceID;
    // Horizontal, metres.
    double mDistance = 0.0;
    // Degrees in [-180, 180] from the heading (or the direction of travel) to the place, positive to the
    // right.
    double mAngle = 0.0;
};

} // namespace QxNavigationModule

// What a near-place query of the navigation module looks for.
struct QxNearPlacesParameters
{
    // Places at this horizontal distance or beyond are left out.
    float mRadius = 0.0f;
    // Degrees clockwise from north; the places' angles are taken from it.
    double mHeading = 0.0;
    // The floor to search; empty: the floors at the position's height.
    std::string mLayerName;
};
