#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxPosition.h"

#include <utility>
#include <vector>

namespace QxEngine {

// A position moving through samples given at key times (each position converted into the scene system):
// between the start and the end time (the animation's duration for a negative end time) the key time goes
// from the start to the end key time, and the position blends linearly between the samples around it.
// Of two keys with one key time the later wins. Without keys the animation has no channel for it.
class QxDiscreteVectorFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxDiscreteVectorFunctorDescriptor> create();
    QxDiscreteVectorFunctorDescriptor();

    // (position, key time).
    std::vector<std::pair<QxPosition, double>> mKeys;
    double mStartKeyTime = 0.0;
    double mEndKeyTime = 0.0;
};

} // namespace QxEngine
