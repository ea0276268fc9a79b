/*
 * Blends two matrices element by element with one eased weight, and packs the result as a matrix
 * value.
 */
#include "functors/QxMatrixInterpolationFunctor.h"

QxMatrixInterpolationFunctor::QxMatrixInterpolationFunctor(const QxMatrix4f& start, const QxMatrix4f& end,
                                                           bool smooth)
    : mStart(start), mEnd(end), mSmooth(smooth)
{}

QxAnimationValue QxMatrixInterpolationFunctor::evaluateNormalized(float s) const
{
    s = ease(s, mSmooth);
    QxAnimationValue value;
    value.mKind = QxAnimationValue::eMat4;
    // At s = 0.25 an element going from 2 to 6 becomes 0.75 * 2 + 0.25 * 6 = 3. Weighting both
    // ends, instead of adding a scaled difference, gives finite end elements exactly at s = 1.
    for (int i = 0; i < 16; ++i)
        value.mWords[i] = (1.0f - s) * mStart[i] + s * mEnd[i];
    return value;
}

std::list<QxAnimationValue> QxMatrixInterpolationFunctor::getValues() const
{
    return {toValue(mStart), toValue(mEnd)};
}

QxAnimationValue QxMatrixInterpolationFunctor::toValue(const QxMatrix4f& matrix)
{
    QxAnimationValue value;
    value.mKind = QxAnimationValue::eMat4;
    for (int i = 0; i < 16; ++i)
        value.mWords[i] = matrix[i];
    return value;
}
