#pragma once

#include "foundation/QxPosition.h"

namespace QxEngine {

// Where the camera stands and how it looks, in map terms. Degrees: the heading clockwise from north (+y),
// the pitch upward from the horizontal (a camera looking down has a negative pitch).
struct QxIViewPoint
{
    QxPosition mPosition;
    double mHeading = 0.0;
    double mPitch = 0.0;
};

} // namespace QxEngine
