#pragma once

#include "foundation/QxVector.h"

// One point of a line as the line path is built from it, in path order (consecutive points distinct).
struct QxLineSample
{
    // Scene coordinates.
    QxVec3f mPosition;
    float mWidth = 0.0f;
    // Red, green, blue, alpha, 0 to 1.
    QxVec4f mColor;
};
