#pragma once

#include "foundation/QxMatrix.h"

#include <cstdint>

// The viewer's screen-orientation record. Orientations 0 and 1 are portrait, 2 and 3 landscape; 4 and 5
// count as rotated the other way. Sizes are in pixels.
class QxScreenTransform
{
public:
    QxScreenTransform() = default;

    // Stores the orientation and the size and rebuilds the three matrices: mRotation turns by a quarter
    // turn when rotated, mScale and mScaleRotated scale x and y by the other axis's size over the larger
    // size (zero for an empty view).
    void set(unsigned orientation, unsigned width, unsigned height);

    uint32_t mOrientation = 0;
    bool mIsLandscapeLeftOrRight = false;
    bool mIsRotated = false;
    bool mIsOddOrientation = false;
    uint32_t mWidth = 640;
    uint32_t mHeight = 480;
    uint32_t mRotatedWidth = 640;
    uint32_t mRotatedHeight = 480;
    QxMatrix<4, 4, float> mRotation;
    QxMatrix<4, 4, float> mScale;
    QxMatrix<4, 4, float> mScaleRotated;
};
