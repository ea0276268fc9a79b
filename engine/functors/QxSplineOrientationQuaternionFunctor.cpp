/*
 * Keeps the conjugate of the last pushed frame times the offset and returns it for any s, so the
 * value changes only through setOrientation, not with time.
 */
#include "functors/QxSplineOrientationQuaternionFunctor.h"

QxSplineOrientationQuaternionFunctor::QxSplineOrientationQuaternionFunctor(const QxQuatf& offset) : mOffset(offset)
{}

void QxSplineOrientationQuaternionFunctor::setOrientation(const QxQuatf& frame)
{
    mOrientation = (frame * mOffset).conjugate();
}

QxAnimationValue QxSplineOrientationQuaternionFunctor::evaluateNormalized(float) const
{
    return QxAnimationValue::fromQuat(mOrientation);
}

std::list<QxAnimationValue> QxSplineOrientationQuaternionFunctor::getValues() const
{
    return {QxAnimationValue::fromQuat(mOrientation)};
}
