#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxVector.h"

namespace QxEngine {

// base + offset * sin(angle), the angle (radians) going from the start to the end angle between the start
// and the end time (the animation's duration for a negative end time): 0 to pi makes a hop, pi/2 to 0 a
// drop.
class QxSinusoidalVectorOffsetFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxSinusoidalVectorOffsetFunctorDescriptor> create();
    QxSinusoidalVectorOffsetFunctorDescriptor();

    // The creator sets all four.
    QxVec3f mBase;
    QxVec3f mOffset;
    double mStartAngle = 0.0;
    double mEndAngle = 0.0;
};

} // namespace QxEngine
