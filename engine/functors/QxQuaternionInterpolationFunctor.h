#pragma once

#include "foundation/QxQuaternion.h"
#include "functors/QxNormalizedSupportFunctor.h"

// Turns an orientation from the start to the end quaternion along the shorter arc over the support, at
// constant angular speed or, smooth, easing in and out. Values are unit quaternions.
class QxQuaternionInterpolationFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxQuaternionInterpolationFunctor)

public:
    QxQuaternionInterpolationFunctor(const QxQuatf& start, const QxQuatf& end, bool smooth);

    QxAnimationValue evaluateNormalized(float s) const override;
    // The start, then the end quaternion, as given.
    std::list<QxAnimationValue> getValues() const override;

private:
    QxQuatf mStart;
    QxQuatf mEnd;
    bool mSmooth;
};
