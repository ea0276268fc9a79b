/*
 * Maps the normalised position to a key time and turns between the samples around it. The samples
 * sit in a map sorted by key time, filled once on construction. Evaluation keeps no position from
 * one call to the next, so times may be asked for in any order.
 */
#include "functors/QxDiscreteQuaternionFunctor.h"

#include "keyframes/QxDiscreteKeys.h"

namespace {

// A zero or NaN length gives the default quaternion instead of a division by it.
QxQuatf normalized(const QxQuatf& q)
{
    const float length = q.length();
    return length > 0.0f ? QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length) : QxQuatf();
}

} // namespace

QxDiscreteQuaternionFunctor::QxDiscreteQuaternionFunctor(const std::vector<std::pair<QxQuatf, double>>& keys,
                                                         double startKeyTime, double endKeyTime)
    : mKeys(QxDiscreteKeys::toMap(keys)), mStartKeyTime(startKeyTime), mEndKeyTime(endKeyTime)
{}

QxAnimationValue QxDiscreteQuaternionFunctor::evaluateNormalized(float s) const
{
    const QxQuatf* lo = nullptr;
    const QxQuatf* hi = nullptr;
    float u = 0.0f;
    if (!QxDiscreteKeys::find(mKeys, mStartKeyTime, mEndKeyTime, ease(s, false), lo, hi, u))
        return QxAnimationValue();
    // One of the two pointers may be null, but not both, once find() has succeeded.
    if (!lo)
        return QxAnimationValue::fromQuat(*hi);
    if (!hi)
        return QxAnimationValue::fromQuat(*lo);
    // The blend is normalised because the samples are stored as given, without a check of their
    // length.
    return QxAnimationValue::fromQuat(normalized(lo->slerp(u, *hi)));
}

std::list<QxAnimationValue> QxDiscreteQuaternionFunctor::getValues() const
{
    std::list<QxAnimationValue> values;
    for (const auto& key : mKeys)
        values.push_back(QxAnimationValue::fromQuat(key.second));
    return values;
}
