#pragma once

#include <string>

namespace QxRoutingModule {

// What a route converter describes of one stretch of a route that stays on one floor with one modality.
// The line and marker descriptors that draw the stretch join it with the 3D module's descriptors.
struct QxIRouteGeometryDescriptor
{
    // The layer of the stretch's floor.
    std::string mLayerName;
    std::string mModalityName;
    // The position, in the route request, of the destination that the stretch's leg reaches.
    int mLegIndex = 0;
};

} // namespace QxRoutingModule
