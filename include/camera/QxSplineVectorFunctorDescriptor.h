#pragma once

#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxPosition.h"

#include <limits>
#include <vector>

namespace QxEngine {

// A position following a path through the positions (each converted into the scene system through the
// geo-referenced system) with rounded corners, between the start and the end time (the animation's
// duration for a negative end time), at constant speed along straight parts. The corner radius bounds how
// far before and after each inner position the path starts turning (at most half of each segment); with
// a spline orientation descriptor in the same animation the position trails the path by the offset
// distance. Fewer than two positions, or two consecutive equal ones, make no path: the animation then has
// no channel for it.
class QxSplineVectorFunctorDescriptor : public QxFunctorDescriptor
{
public:
    static QxRefPtr<QxSplineVectorFunctorDescriptor> create();
    QxSplineVectorFunctorDescriptor();

    std::vector<QxPosition> mPositions;
    float mCornerRadius = std::numeric_limits<float>::infinity();
    float mOffsetDistance = 0.0f;
};

} // namespace QxEngine
