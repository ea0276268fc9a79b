/*
 * Eases s, which the base class derives from the time, and slerps between two fixed quaternions by
 * the result; the stored quaternions never change, so evaluations are independent of each other.
 */
#include "functors/QxQuaternionInterpolationFunctor.h"

QxQuaternionInterpolationFunctor::QxQuaternionInterpolationFunctor(const QxQuatf& start, const QxQuatf& end,
                                                                   bool smooth)
    : mStart(start), mEnd(end), mSmooth(smooth)
{}

QxAnimationValue QxQuaternionInterpolationFunctor::evaluateNormalized(float s) const
{
    return QxAnimationValue::fromQuat(mStart.slerp(ease(s, mSmooth), mEnd));
}

std::list<QxAnimationValue> QxQuaternionInterpolationFunctor::getValues() const
{
    return {QxAnimationValue::fromQuat(mStart), QxAnimationValue::fromQuat(mEnd)};
}
