#pragma once

#include "foundation/QxVector.h"
#include "functors/QxNormalizedSupportFunctor.h"

// Moves a point in a straight line from the start to the end vector over the support, at constant speed
// or, smooth, easing in and out.
class QxVectorInterpolationFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxVectorInterpolationFunctor)

public:
    QxVectorInterpolationFunctor(const QxVec3f& start, const QxVec3f& end, bool smooth);

    QxAnimationValue evaluateNormalized(float s) const override;
    // The start, then the end vector.
    std::list<QxAnimationValue> getValues() const override;

private:
    QxVec3f mStart;
    QxVec3f mEnd;
    bool mSmooth;
};
