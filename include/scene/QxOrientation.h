#pragma once

namespace QxEngine {

// Three angles in degrees: the first turns about Z (heading), the second about -X (pitch), the third about
// Y (roll), applied in that order. The first comes back from the engine in [0, 360), the second in
// [-90, 90].
struct QxOrientation
{
    float mFirst = 0.0f;
    float mSecond = 0.0f;
    float mThird = 0.0f;
};

} // namespace QxEngine
