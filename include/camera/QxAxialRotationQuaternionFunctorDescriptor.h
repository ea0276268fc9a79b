#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxVector.h"

namespace QxEngine {

// An orientation turning about a fixed axis from the start to the end angle (degrees) between the start
// and the end time (the animation's duration for a negative end time), at constant speed or, smooth,
// easing in and out. The turn is applied before the base orientation (base angles in degrees as
// QxQuaternionInterpolationFunctorDescriptor's). A zero axis makes no turn: the animation then has no
// channel for it.
class QxAxialRotationQuaternionFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxAxialRotationQuaternionFunctorDescriptor> create();
    QxAxialRotationQuaternionFunctorDescriptor();

    QxVec3f mBaseAngles;
    // Any length but zero.
    QxVec3f mAxis{0.0f, 0.0f, 1.0f};
    float mStartAngle = 0.0f;
    float mEndAngle = 0.0f;
    // The creator sets it.
    bool mSmooth = false;
};

} // namespace QxEngine
