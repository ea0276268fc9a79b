#pragma once

// The tolerance of the camera values' equality (and of the values that follow them): two numbers are equal
// when they differ by at most this much (degrees, metres or screen points, whatever the field's unit).
inline constexpr double kDoublePrecision = 0.0001;
