#pragma once

#include "foundation/QxVector.h"
#include "functors/QxNormalizedSupportFunctor.h"

#include <map>
#include <utility>
#include <vector>

// Moves a point through samples given at key times (a route's positions with their timestamps): the
// support is mapped onto the key times from the start to the end key time, and the value blends linearly
// between the samples around the key time reached. Before the first sample its value, from the last one on
// the last's.
class QxDiscreteVectorFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxDiscreteVectorFunctor)

public:
    // Keys in any order; of several with one key time the last given wins. Without keys every value has
    // kind eNone (makers do not build such a functor).
    QxDiscreteVectorFunctor(const std::vector<std::pair<QxVec3f, double>>& keys, double startKeyTime,
                            double endKeyTime);

    QxAnimationValue evaluateNormalized(float s) const override;
    // Every sample in ascending key time.
    std::list<QxAnimationValue> getValues() const override;

private:
    std::map<double, QxVec3f> mKeys;
    double mStartKeyTime;
    double mEndKeyTime;
};
