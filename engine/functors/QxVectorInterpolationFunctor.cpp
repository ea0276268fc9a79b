/*
 * Blends two fixed vectors by the eased s.
 */
#include "functors/QxVectorInterpolationFunctor.h"

QxVectorInterpolationFunctor::QxVectorInterpolationFunctor(const QxVec3f& start, const QxVec3f& end, bool smooth)
    : mStart(start), mEnd(end), mSmooth(smooth)
{}

QxAnimationValue QxVectorInterpolationFunctor::evaluateNormalized(float s) const
{
    // Smooth turns 0.25 into 0.15625, so the start weighs 0.84375; at 1 the start's weight is
    // exactly 0.
    s = ease(s, mSmooth);
    return QxAnimationValue::fromVec3(mStart * (1.0f - s) + mEnd * s);
}

std::list<QxAnimationValue> QxVectorInterpolationFunctor::getValues() const
{
    return {QxAnimationValue::fromVec3(mStart), QxAnimationValue::fromVec3(mEnd)};
}
