#pragma once

#include "foundation/QxPosition.h"

#include <string>
#include <vector>

namespace QxMapModule {

// What the map module tells of one place (QxIMapModule::getPOIDescriptor): the level that shows it, its
// centre and heading, and points of its outline. The module fills it in place and never clears it, so a
// caller starts from a fresh one.
struct QxPOIDescriptor
{
    // The name of the floor or layer that shows the place.
    std::string mLayerName;
    QxEngine::QxPosition mCenter;
    // The height of the centre.
    double mHeight = 0.0;
    // Degrees.
    double mHeading = 0.0;
    // Appended to.
    std::vector<QxEngine::QxPosition> mBoundingPositions;
};

} // namespace QxMapModule
