#pragma once

namespace QxEngine {

// Red, green, blue and alpha, each nominally in [0, 1].
struct QxColor
{
    float mRed = 0.0f;
    float mGreen = 0.0f;
    float mBlue = 0.0f;
    float mAlpha = 1.0f;
};

} // namespace QxEngine
