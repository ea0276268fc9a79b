#pragma once
#include <cstdint>

// Where the altitude of a host's own place counts from. Operations that take a mode accept any value; one
// outside these counts from the ground.
enum ZQRAltitudeMode : int64_t
{
    // Added to the height of the ground under the position.
    ZQRAltitudeModeRelativeToGround = 0,
    // Used as given.
    ZQRAltitudeModeAbsolute = 1,
};
