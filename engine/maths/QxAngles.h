#pragma once

#include <numbers>

// Degrees and radians, for every conversion the engine and its tools make. The float conversions multiply
// by the double ratios rounded to float once (0.017453292f and 57.29578f), so a float angle converts in
// float arithmetic throughout.
inline constexpr double mscDegreesToRadians = std::numbers::pi / 180.0;
inline constexpr double mscRadiansToDegrees = 180.0 / std::numbers::pi;

inline constexpr double qxToRadians(double degrees)
{
    return degrees * mscDegreesToRadians;
}
inline constexpr float qxToRadians(float degrees)
{
    return degrees * static_cast<float>(mscDegreesToRadians);
}
inline constexpr double qxToDegrees(double radians)
{
    return radians * mscRadiansToDegrees;
}
inline constexpr float qxToDegrees(float radians)
{
    return radians * static_cast<float>(mscRadiansToDegrees);
}
