/*
 * Finds the samples around a key time and blends them component by component. The constructor
 * sorts the samples into a map, which evaluation and getValues() then only read.
 */
#include "functors/QxDiscreteVectorFunctor.h"

#include "keyframes/QxDiscreteKeys.h"

QxDiscreteVectorFunctor::QxDiscreteVectorFunctor(const std::vector<std::pair<QxVec3f, double>>& keys,
                                                 double startKeyTime, double endKeyTime)
    : mKeys(QxDiscreteKeys::toMap(keys)), mStartKeyTime(startKeyTime), mEndKeyTime(endKeyTime)
{}

QxAnimationValue QxDiscreteVectorFunctor::evaluateNormalized(float s) const
{
    const QxVec3f* lo = nullptr;
    const QxVec3f* hi = nullptr;
    float u = 0.0f;
    if (!QxDiscreteKeys::find(mKeys, mStartKeyTime, mEndKeyTime, ease(s, false), lo, hi, u))
        return QxAnimationValue();
    // A null pointer marks a side without a sample; the other side's sample is then the value,
    // unblended.
    if (!lo)
        return QxAnimationValue::fromVec3(*hi);
    if (!hi)
        return QxAnimationValue::fromVec3(*lo);
    // With u = 0.25 a component going from 4 to 8 becomes 4 * 0.75 + 8 * 0.25 = 5.
    return QxAnimationValue::fromVec3(*lo * (1.0f - u) + *hi * u);
}

std::list<QxAnimationValue> QxDiscreteVectorFunctor::getValues() const
{
    std::list<QxAnimationValue> values;
    for (const auto& key : mKeys)
        values.push_back(QxAnimationValue::fromVec3(key.second));
    return values;
}
