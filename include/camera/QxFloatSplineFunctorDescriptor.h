#pragma once

#include "camera/QxFunctorDescriptor.h"

#include <utility>
#include <vector>

namespace QxEngine {

// A float following a smooth curve through keys of (value, animation time), in time order. The keys'
// times are the animation's: the start and end times play no part. A key less than a millisecond after
// the last one kept is skipped; fewer than two keys make no curve, and the animation then has no channel
// for it.
class QxFloatSplineFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxFloatSplineFunctorDescriptor> create();
    QxFloatSplineFunctorDescriptor();

    // (value, time in seconds).
    std::vector<std::pair<float, float>> mKeys;
};

} // namespace QxEngine
