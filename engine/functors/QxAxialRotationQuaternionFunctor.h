#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"
#include "functors/QxNormalizedSupportFunctor.h"

// Turns a base orientation about a fixed axis, the angle going from the start to the end angle (radians)
// over the support, at constant speed or, smooth, easing in and out: value = r * base with r the turn
// (axis * sin(angle / 2), cos(angle / 2)).
class QxAxialRotationQuaternionFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxAxialRotationQuaternionFunctor)

public:
    // The axis has unit length.
    QxAxialRotationQuaternionFunctor(const QxQuatf& base, const QxVec3f& axis, double startAngle, double endAngle,
                                     bool smooth);

    QxAnimationValue evaluateNormalized(float s) const override;
    // The orientation at the start angle, then at the end angle.
    std::list<QxAnimationValue> getValues() const override;

private:
    QxQuatf at(float angle) const;

    QxVec3f mAxis;
    double mStartAngle;
    double mEndAngle;
    bool mSmooth;
    QxQuatf mBase;
};
