/*
 * Evaluates a sine swing around a base point, one shared sine scaling all three components of the
 * offset.
 */
#include "functors/QxSinusoidalVectorOffsetFunctor.h"

#include <cmath>

QxSinusoidalVectorOffsetFunctor::QxSinusoidalVectorOffsetFunctor(const QxVec3f& base, const QxVec3f& offset,
                                                                 double startAngle, double endAngle)
    : mBase(base), mOffset(offset), mStartAngle(startAngle), mEndAngle(endAngle)
{}

QxAnimationValue QxSinusoidalVectorOffsetFunctor::evaluateNormalized(float s) const
{
    // ease only clamps here. From 0 to pi, s = 0.5 gives pi/2 and sine 1, so the value is base +
    // offset.
    const double angle = mStartAngle + (mEndAngle - mStartAngle) * ease(s, false);
    const double sine = std::sin(angle);
    QxVec3f value;
    for (int i = 0; i < 3; ++i)
        value[i] = mBase[i] + static_cast<float>(mOffset[i] * sine);
    return QxAnimationValue::fromVec3(value);
}

std::list<QxAnimationValue> QxSinusoidalVectorOffsetFunctor::getValues() const
{
    return {QxAnimationValue::fromVec3(mBase - mOffset), QxAnimationValue::fromVec3(mBase + mOffset)};
}
