#pragma once

#include "shadervalues/QxShaderValue.h"

#include <functional>

// "Time10Constant", "Time20Constant": the phase of the engine's frame time in a cycle of the period, a float
// in [0, 1) that rises linearly and wraps every period seconds. Refreshed once per frame by the constant
// table.
class QxTimeConstant : public QxShaderValue
{
public:
    // Seconds since the engine started; the viewer gives its frame time.
    using TimeSource = std::function<double()>;

    // Without a source the constant reads the engine clock (Qx::getElapsedSeconds).
    explicit QxTimeConstant(float periodSeconds, TimeSource source = {});

    float getPeriod() const { return mPeriod; }

    // fmod(t, period) / period with t narrowed to float; 0 for a period of 0 or one that is not finite.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;

private:
    float mPeriod;
    TimeSource mSource;
};
