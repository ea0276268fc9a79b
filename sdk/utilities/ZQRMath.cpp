/*
 * Rounds integers up to a multiple, compares doubles within a tolerance and keeps a pitch's sine
 * away from zero, as pure functions that keep no changing state.
 */
#include "sdk/utilities/ZQRMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

int64_t ZQRMath::roundUp(int64_t value, int64_t multiple)
{
    // Every integer is a multiple of -1 (and INT64_MIN % -1 is undefined).
    if (multiple == 0 || multiple == -1)
        return value;
    const int64_t remainder = value % multiple;
    if (remainder == 0)
        return value;
    // Widened to 128 bits because the sum can leave the 64-bit range before it is clamped.
    // Rounding 101 to 50 gives 101 + 50 - 1 = 150.
    const __int128 result = static_cast<__int128>(value) + multiple - remainder;
    if (result > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (result < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(result);
}

bool ZQRMath::compare(double first, double second, double precision)
{
    // NaN on either side gives false, and so do two equal infinities, whose difference is NaN.
    return std::fabs(first - second) <= precision;
}

double ZQRMath::groundSightSine(double pitchDegrees)
{
    static const double msMinimum = std::sin(std::numbers::pi / 180.0);
    return std::max(std::abs(std::sin(pitchDegrees * std::numbers::pi / 180.0)), msMinimum);
}
