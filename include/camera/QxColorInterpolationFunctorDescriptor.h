#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxColor.h"

namespace QxEngine {

// A colour (four floats) going linearly from the start to the end colour between the start and the end
// time (the animation's duration for a negative end time), held before and after.
class QxColorInterpolationFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxColorInterpolationFunctorDescriptor> create();
    QxColorInterpolationFunctorDescriptor();

    QxColor mStartColor;
    QxColor mEndColor;
};

} // namespace QxEngine
