#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "camera/QxSplineVectorFunctorDescriptor.h"
#include "foundation/QxVector.h"

namespace QxEngine {

// An orientation that turns with the path of a spline vector descriptor, turned further by the offset
// angles (degrees, as QxQuaternionInterpolationFunctorDescriptor's). The spline descriptor must come
// earlier in the same animation's functor map; otherwise the animation has no channel for this one.
class QxSplineOrientationQuaternionFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxSplineOrientationQuaternionFunctorDescriptor>
    create(const QxRefPtr<QxSplineVectorFunctorDescriptor>& spline);
    QxSplineOrientationQuaternionFunctorDescriptor();

    QxVec3f mOffsetAngles;
    QxRefPtr<QxSplineVectorFunctorDescriptor> mSplineDescriptor;
};

} // namespace QxEngine
