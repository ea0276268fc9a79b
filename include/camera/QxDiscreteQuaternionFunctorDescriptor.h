#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxVector.h"

#include <utility>
#include <vector>

namespace QxEngine {

// An orientation turning through samples given at key times: between the start and the end time (the
// animation's duration for a negative end time) the key time goes from the start to the end key time, and
// the orientation turns along the shorter arc between the samples around it. Sample angles are degrees,
// the first about z, the second about x, the third about y; unlike the other descriptors' angles the
// second one turns the positive way about x (QxFunctorMaker::fromEulerAngles with `discrete`). Of two keys
// with one key time the later wins. Without keys the animation has no channel for it.
class QxDiscreteQuaternionFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxDiscreteQuaternionFunctorDescriptor> create();
    QxDiscreteQuaternionFunctorDescriptor();

    // (angles, key time).
    std::vector<std::pair<QxVec3f, double>> mKeys;
    double mStartKeyTime = 0.0;
    double mEndKeyTime = 0.0;
};

} // namespace QxEngine
