#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxVector.h"

namespace QxEngine {

// An orientation turning along the shorter arc from the start to the end angles between the start and the
// end time (the animation's duration for a negative end time), at constant speed or, smooth, easing in
// and out. Angles are degrees: the first about the vertical z axis, the second about x, the third about y
// (QxFunctorMaker::fromEulerAngles).
class QxQuaternionInterpolationFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxQuaternionInterpolationFunctorDescriptor> create();
    QxQuaternionInterpolationFunctorDescriptor();

    QxVec3f mStartAngles;
    QxVec3f mEndAngles;
    // The creator sets it.
    bool mSmooth = false;
};

} // namespace QxEngine
