/*
 * Maps a time to a fraction s of the support and passes it to the subclass's evaluateNormalized:
 * with a support from 2 to 6, time 3 gives 0.25.
 */
#include "functors/QxNormalizedSupportFunctor.h"

#include <algorithm>
#include <cmath>

QxAnimationValue QxNormalizedSupportFunctor::evaluate(float time) const
{
    const double length = static_cast<double>(mEndTime) - static_cast<double>(mStartTime);
    float s;
    if (std::fabs(length) > 0.001)
        s = std::clamp(static_cast<float>((time - mStartTime) / length), 0.0f, 1.0f);
    else
        s = mStartTime > time ? 0.0f : 1.0f;
    return evaluateNormalized(s);
}

float QxNormalizedSupportFunctor::ease(float s, bool smooth)
{
    // NaN fails this comparison and lands on 0.
    s = s >= 0.0f ? std::min(s, 1.0f) : 0.0f;
    return smooth ? s * s * (3.0f - 2.0f * s) : s;
}
