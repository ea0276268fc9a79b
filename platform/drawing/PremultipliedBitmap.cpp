/*
 * Turns a whole image into premultiplied bytes and back, one four-byte pixel at a time, so that
 * recolouring can happen in between. Both directions first compare the byte count with the size
 * and return an empty result on a mismatch, which keeps the loops inside both buffers.
 */
#include "platform/drawing/PremultipliedBitmap.h"

#include "platform/drawing/Image.h"

#include <algorithm>

namespace platform {

PremultipliedBitmap PremultipliedBitmap::fromImage(const Image& image)
{
    PremultipliedBitmap bitmap;
    if (image.isEmpty() || image.mPixels.size() != static_cast<size_t>(image.mWidth) * image.mHeight * 4)
        return bitmap;
    bitmap.mWidth = image.mWidth;
    bitmap.mHeight = image.mHeight;
    bitmap.mScale = image.mScale;
    bitmap.mPixels.resize(image.mPixels.size());
    for (size_t i = 0; i < image.mPixels.size(); i += 4) {
        const int alpha = image.mPixels[i + 3];
        // Colour 200 at alpha 64 becomes 12927 / 255 = 50; no result exceeds its alpha.
        for (size_t c = 0; c < 3; ++c)
            bitmap.mPixels[i + c] = static_cast<std::uint8_t>((image.mPixels[i + c] * alpha + 127) / 255);
        bitmap.mPixels[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return bitmap;
}

Image PremultipliedBitmap::toImage() const
{
    if (mWidth <= 0 || mHeight <= 0 || mPixels.size() != static_cast<size_t>(mWidth) * mHeight * 4)
        return Image();
    Image image(mWidth, mHeight, mScale);
    for (size_t i = 0; i < mPixels.size(); i += 4) {
        const int alpha = mPixels[i + 3];
        // Avoids dividing by zero and leaves the pixel as the new image made it.
        if (alpha == 0)
            continue;
        // Colour 50 at alpha 100 gives 12800 / 100 = 128; 60 at alpha 40 would give 383 and stops
        // at 255.
        for (size_t c = 0; c < 3; ++c)
            image.mPixels[i + c] =
                static_cast<std::uint8_t>(std::min(255, (mPixels[i + c] * 255 + alpha / 2) / alpha));
        image.mPixels[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return image;
}

} // namespace platform
