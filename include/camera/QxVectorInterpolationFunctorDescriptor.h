#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxPosition.h"

namespace QxEngine {

// A position going in a straight line from the start to the end position (each converted into the scene
// system) between the start and the end time (the animation's duration for a negative end time), at
// constant speed or, smooth, easing in and out.
class QxVectorInterpolationFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxVectorInterpolationFunctorDescriptor> create();
    QxVectorInterpolationFunctorDescriptor();

    QxPosition mStartPosition;
    QxPosition mEndPosition;
    // The creator sets it.
    bool mSmooth = false;
};

} // namespace QxEngine
