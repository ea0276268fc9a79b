#pragma once

#include "foundation/QxPosition.h"

namespace QxEngine {

// Where the camera stands and how it looks, in map terms. Degrees: the heading clockwise from north (+y),
// the pitch downward from the horizontal.
struct QxIViewPoint
{
    QxPosition mPosition;
    double mHeading = 0.0;
    double mPitch = 0.0;
};

} // namespace QxEngine
