#pragma once

#include "foundation/QxMatrix.h"
#include "functors/QxNormalizedSupportFunctor.h"

// Blends a 4x4 matrix element by element from the start to the end matrix over the support (linearly or,
// smooth, easing in and out). Nothing re-orthonormalises the blend: between two rotations it shrinks.
class QxMatrixInterpolationFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxMatrixInterpolationFunctor)

public:
    QxMatrixInterpolationFunctor(const QxMatrix4f& start, const QxMatrix4f& end, bool smooth);

    QxAnimationValue evaluateNormalized(float s) const override;
    // The start, then the end matrix.
    std::list<QxAnimationValue> getValues() const override;

    // A value of kind eMat4 holding the sixteen elements in storage order.
    static QxAnimationValue toValue(const QxMatrix4f& matrix);

private:
    QxMatrix4f mStart;
    QxMatrix4f mEnd;
    bool mSmooth;
};
