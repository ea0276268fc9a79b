#pragma once
#include <cstdint>

// What the camera shows: the whole site from outside, one floor of a building, or whatever it shows now.
enum class ZQRViewMode : int32_t
{
    eGlobal = 0,
    eFloor = 1,
    eUnknown = 2,
};
