/*
 * Eases the normalised position into an angle, makes the turn for that angle and applies it to the
 * base orientation. evaluateNormalized() and getValues() both go through at(), so they build their
 * orientations the same way.
 */
#include "functors/QxAxialRotationQuaternionFunctor.h"

#include <cassert>
#include <cmath>

QxAxialRotationQuaternionFunctor::QxAxialRotationQuaternionFunctor(const QxQuatf& base, const QxVec3f& axis,
                                                                   double startAngle, double endAngle, bool smooth)
    : mAxis(axis), mStartAngle(startAngle), mEndAngle(endAngle), mSmooth(smooth), mBase(base)
{
    // Checked only where asserts are compiled in, so the caller has to normalise the axis
    // beforehand.
    assert(std::fabs(axis.length() - 1.0f) < 1e-3f);
}

QxAnimationValue QxAxialRotationQuaternionFunctor::evaluateNormalized(float s) const
{
    // Going from 1.0 to 3.0 radians, an eased position of 0.25 gives 1.5.
    const double angle = mStartAngle + (mEndAngle - mStartAngle) * ease(s, mSmooth);
    return QxAnimationValue::fromQuat(at(static_cast<float>(angle)));
}

std::list<QxAnimationValue> QxAxialRotationQuaternionFunctor::getValues() const
{
    return {QxAnimationValue::fromQuat(at(static_cast<float>(mStartAngle))),
            QxAnimationValue::fromQuat(at(static_cast<float>(mEndAngle)))};
}

QxQuatf QxAxialRotationQuaternionFunctor::at(float angle) const
{
    // The turn is brought to unit length so that rounding does not scale the base. It stays on the
    // left of the base, since quaternion products do not commute.
    QxQuatf turn = QxQuatf::fromAxisAngle(mAxis, angle);
    const float length = turn.length();
    turn = QxQuatf(turn.x() / length, turn.y() / length, turn.z() / length, turn.w() / length);
    return turn * mBase;
}
