#pragma once

#include "camera/QxFunctorDescriptor.h"

namespace QxEngine {

// A float going linearly from the start to the end value between the start and the end time, held before
// and after. The end time is taken as it stands: left negative, the value is the end value from the start
// time on.
class QxFloatInterpolationFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxFloatInterpolationFunctorDescriptor> create();
    QxFloatInterpolationFunctorDescriptor();

    // The creator sets both.
    float mStartValue = 0.0f;
    float mEndValue = 0.0f;
};

} // namespace QxEngine
