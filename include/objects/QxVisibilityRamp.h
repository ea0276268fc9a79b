#pragma once

namespace QxEngine {

// The distances (scene units, camera to geometry) over which a geometry fades in and out: invisible before
// mStartVisible, fading in up to mFullyVisible, opaque up to mStartInvisible, fading out up to
// mFullyInvisible, invisible beyond.
struct QxVisibilityRamp
{
    float mStartVisible = 0.0f;
    float mFullyVisible = 0.0f;
    float mStartInvisible = 0.0f;
    float mFullyInvisible = 0.0f;
};

} // namespace QxEngine
