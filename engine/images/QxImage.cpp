/*
 * Sizes, allocates and frees an image's pixel block; both constructors ask getByteCount first and
 * set the dimensions only together with the block, so a refused size keeps the zero defaults.
 */
#include "images/QxImage.h"

namespace QxEngine {

size_t QxImage::getByteCount(int width, int height, int components)
{
    if (width <= 0 || height <= 0 || components < 1 || components > 4)
        return 0;
    if (width > mscMaxSide || height > mscMaxSide)
        return 0;
    // The side limit alone is not enough: 16384 x 16384 gives 2^28 pixels, four times
    // mscMaxPixels.
    const long long pixels = static_cast<long long>(width) * height;
    if (pixels > mscMaxPixels)
        return 0;
    return static_cast<size_t>(pixels) * static_cast<size_t>(components);
}

QxImage::QxImage(int width, int height, int components)
{
    const size_t bytes = getByteCount(width, height, components);
    if (bytes == 0)
        return;
    mData = new unsigned char[bytes];
    mWidth = width;
    mHeight = height;
    mComponents = components;
}

QxImage::QxImage(int width, int height, int components, std::unique_ptr<unsigned char[]> pixels)
{
    if (!pixels || getByteCount(width, height, components) == 0)
        return;
    // Ownership moves only after the checks; on the early return the unique_ptr still frees the
    // pixels.
    mData = pixels.release();
    mWidth = width;
    mHeight = height;
    mComponents = components;
}

QxImage::~QxImage()
{
    delete[] mData;
}

} // namespace QxEngine
