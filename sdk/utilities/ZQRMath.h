#pragma once
#include <cstdint>

// Small numeric helpers. Any thread.
class ZQRMath
{
public:
    // The smallest multiple of `multiple` at or above `value` for positive values: `value` when `multiple` is
    // 0 or `value` is already a multiple, else value + multiple - (value mod multiple) with the remainder
    // taking the sign of `value` (-5 to 4 gives 0). Saturates instead of overflowing.
    static int64_t roundUp(int64_t value, int64_t multiple);
    // Whether |first - second| <= precision.
    static bool compare(double first, double second, double precision);
    // |sin pitch| of a pitch in degrees, never below the sine of 1 degree, where the public camera's pitch
    // stops: an altitude divided by it is the distance along the line of sight to the ground, finite even for
    // a level camera (which would otherwise look at a point at infinity).
    static double groundSightSine(double pitchDegrees);
};
