#pragma once
#include <cstdint>

// How a host's own place is drawn among the map's objects. Operations that take a mode accept any value;
// one other than ZQRDisplayModeOnTop draws the place normally.
enum ZQRDisplayMode : int64_t
{
    // Hidden by what stands in front of it, like the map's own objects.
    ZQRDisplayModeNormal = 0,
    // Over the whole scene, never hidden.
    ZQRDisplayModeOnTop = 1,
};
