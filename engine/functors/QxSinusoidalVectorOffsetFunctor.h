#pragma once

#include "foundation/QxVector.h"
#include "functors/QxNormalizedSupportFunctor.h"

// base + offset * sin(angle), the angle going from the start to the end angle (radians) over the support:
// 0 to pi makes a hop, pi/2 to 0 a drop; angles over several turns make several swings.
class QxSinusoidalVectorOffsetFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxSinusoidalVectorOffsetFunctor)

public:
    QxSinusoidalVectorOffsetFunctor(const QxVec3f& base, const QxVec3f& offset, double startAngle,
                                    double endAngle);

    QxAnimationValue evaluateNormalized(float s) const override;
    // base - offset, then base + offset: the extremes of any swing, whether the angles reach them or not.
    std::list<QxAnimationValue> getValues() const override;

private:
    QxVec3f mBase;
    QxVec3f mOffset;
    double mStartAngle;
    double mEndAngle;
};
