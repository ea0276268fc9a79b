#pragma once
#include <cstdint>

// Which point of a view or icon sits on its map position: the three by three grid of the view read row by
// row, from the top-left corner (0) to the bottom-right corner (8). Operations that take a mode accept any
// value; one outside 0 to 8 centres the view on the position.
enum ZQRAnchorMode : int64_t
{
    ZQRAnchorModeTopLeft = 0,
    ZQRAnchorModeTop = 1,
    ZQRAnchorModeTopRight = 2,
    ZQRAnchorModeLeft = 3,
    ZQRAnchorModeCenter = 4,
    ZQRAnchorModeRight = 5,
    ZQRAnchorModeBottomLeft = 6,
    ZQRAnchorModeBottom = 7,
    ZQRAnchorModeBottomRight = 8,
};

// The mode of the operations that take none: the middle of the view's bottom edge on the position, as a pin.
inline constexpr ZQRAnchorMode kAnchorModeDefault = ZQRAnchorModeBottom;
