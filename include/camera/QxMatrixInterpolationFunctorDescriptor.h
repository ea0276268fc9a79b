#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxMatrix.h"

namespace QxEngine {

// A 4x4 matrix blended element by element from the start to the end matrix between the start and the end
// time (the animation's duration for a negative end time), linearly or, smooth, easing in and out.
class QxMatrixInterpolationFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxMatrixInterpolationFunctorDescriptor> create();
    QxMatrixInterpolationFunctorDescriptor();

    QxMatrix4f mStartMatrix;
    QxMatrix4f mEndMatrix;
    // The creator sets it.
    bool mSmooth = false;
};

} // namespace QxEngine
