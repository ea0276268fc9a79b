#pragma once

#include "foundation/QxQuaternion.h"
#include "functors/QxNormalizedSupportFunctor.h"

#include <map>
#include <utility>
#include <vector>

// Turns an orientation through samples given at key times: the support is mapped onto the key times from
// the start to the end key time, and the value turns along the shorter arc between the samples around the
// key time reached. Before the first sample its value, from the last one on the last's.
class QxDiscreteQuaternionFunctor : public QxNormalizedSupportFunctor
{
    QX_DECLARE_CLASS_TYPE(QxDiscreteQuaternionFunctor)

public:
    // Keys in any order; of several with one key time the last given wins. Without keys every value has
    // kind eNone (makers do not build such a functor).
    QxDiscreteQuaternionFunctor(const std::vector<std::pair<QxQuatf, double>>& keys, double startKeyTime,
                                double endKeyTime);

    QxAnimationValue evaluateNormalized(float s) const override;
    // Every sample in ascending key time, as given.
    std::list<QxAnimationValue> getValues() const override;

private:
    std::map<double, QxQuatf> mKeys;
    double mStartKeyTime;
    double mEndKeyTime;
};
