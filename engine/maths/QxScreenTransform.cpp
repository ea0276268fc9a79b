/*
 * Derives the flags, the rotated size and the three matrices from one orientation and pixel size,
 * so that they agree after each call.
 */
#include "maths/QxScreenTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void QxScreenTransform::set(unsigned orientation, unsigned width, unsigned height)
{
    mOrientation = orientation;
    mIsLandscapeLeftOrRight = orientation == 2 || orientation == 3;
    mIsRotated = orientation >= 2;
    mIsOddOrientation = orientation == 1 || orientation == 3 || orientation == 5;
    mWidth = width;
    mHeight = height;

    // Only four elements are written below, so a rotation from an earlier call must be cleared
    // first.
    mRotation.makeIdentity();
    if (mIsRotated) {
        mRotatedWidth = height;
        mRotatedHeight = width;
        const float angle = (mIsLandscapeLeftOrRight ? 0.5f : -0.5f) * std::numbers::pi_v<float>;
        mRotation[0] = std::cos(angle);
        mRotation[1] = -std::sin(angle);
        mRotation[4] = std::sin(angle);
        mRotation[5] = std::cos(angle);
    } else {
        mRotatedWidth = width;
        mRotatedHeight = height;
    }

    // An empty view scales to zero rather than dividing by zero.
    const unsigned larger = std::max(width, height);
    const float s = larger == 0 ? 0.0f : 1.0f / float(larger);
    // For 640 x 480 unrotated, s is 1/640 and both scales are (0.75, 1); rotated, mScaleRotated
    // becomes (1, 0.75).
    mScale = QxMatrix<4, 4, float>::scale(float(height) * s, float(width) * s, 1.0f);
    mScaleRotated = QxMatrix<4, 4, float>::scale(float(mRotatedHeight) * s, float(mRotatedWidth) * s, 1.0f);
}
