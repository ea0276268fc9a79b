/*
 * Turns elapsed seconds into a repeating phase, held in a one-float uniform.
 */
#include "shadervalues/QxTimeConstant.h"

#include "clock/QxTimeHelpers.h"

#include <cmath>

QxTimeConstant::QxTimeConstant(float periodSeconds, TimeSource source)
    : QxShaderValue(eCT_Float1), mPeriod(periodSeconds), mSource(std::move(source))
{}

void QxTimeConstant::update(const QxGeometry*, const QxRenderCamera*)
{
    const float t = static_cast<float>(mSource ? mSource() : Qx::getElapsedSeconds());
    float phase = 0.0f;
    // At t = 23 with a period of 10, fmod gives 3 and the phase is 0.3.
    if (mPeriod != 0.0f && std::isfinite(mPeriod))
        phase = std::fmod(t, mPeriod) / mPeriod;
    setFloats(&phase, 1);
}
