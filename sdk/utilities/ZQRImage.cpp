/*
 * Makes plain-colour images, stretches and tints through the platform's drawing functions, and
 * recolours layered icons pixel by pixel. Solid images are made at scale 1, whereas stretching
 * uses the main screen's scale. The recolouring goes from image to premultiplied bitmap and back,
 * changing the bytes in place between the two conversions.
 */
#include "sdk/utilities/ZQRImage.h"

#include "platform/drawing/Color.h"
#include "platform/drawing/PremultipliedBitmap.h"
#include "platform/views/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

// A side in points at scale 1 as whole pixels; 0 for one that is not a positive finite number.
int pixelsFor(double points)
{
    // A side above scMaxImageSide also gives 0, so the caller returns an empty image. Otherwise
    // 10.2 points become 11 pixels.
    if (!std::isfinite(points) || points <= 0.0 || points > platform::scMaxImageSide)
        return 0;
    return static_cast<int>(std::ceil(points));
}

} // namespace

platform::Image ZQRImage::imageWithColor(const platform::Color& color)
{
    return platform::Image::solid(color, 1, 1, 1.0);
}

platform::Image ZQRImage::imageWithColor(const platform::Color& color, const platform::Size& size)
{
    const int width = pixelsFor(size.width);
    const int height = pixelsFor(size.height);
    if (width == 0 || height == 0)
        return platform::Image();
    return platform::Image::solid(color, width, height, 1.0);
}

platform::Image ZQRImage::imageScaledToFitToSize(const platform::Image& image, const platform::Size& size)
{
    return platform::stretched(image, size.width, size.height, platform::Screen::getMainScale());
}

platform::Image ZQRImage::convertRGBLayers(const platform::Image& image, const platform::Color& foreground,
                                           const platform::Color& background, const platform::Color& stroke)
{
    platform::PremultipliedBitmap bitmap = platform::PremultipliedBitmap::fromImage(image);
    if (bitmap.mPixels.empty())
        return platform::Image();
    const float strokeRGB[3] = {float(stroke.red), float(stroke.green), float(stroke.blue)};
    const float foregroundRGB[3] = {float(foreground.red), float(foreground.green), float(foreground.blue)};
    const float backgroundRGB[3] = {float(background.red), float(background.green), float(background.blue)};
    // Four bytes per pixel; the inner loop writes the first three and leaves the alpha byte alone.
    for (size_t i = 0; i < bitmap.mPixels.size(); i += 4) {
        std::uint8_t* pixel = &bitmap.mPixels[i];
        // The channels and their sum are read before the loop below overwrites them, since each
        // output component needs all three inputs.
        const float r = pixel[0];
        const float g = pixel[1];
        const float b = pixel[2];
        const int sum = pixel[0] + pixel[1] + pixel[2];
        for (int c = 0; c < 3; ++c) {
            float mixed = r * strokeRGB[c] + g * foregroundRGB[c] + b * backgroundRGB[c];
            // With colours in 0..1, a sum up to 255 cannot overflow a byte. Pixel (200, 100, 0)
            // with white stroke and foreground mixes to 300, and 300 * 255 / 300 gives 255.
            if (sum >= 256)
                mixed = mixed * 255.0f / static_cast<float>(sum);
            // Colours outside 0..1 would leave the byte's range; NaN counts as 0.
            mixed = std::isnan(mixed) ? 0.0f : std::clamp(mixed, 0.0f, 255.0f);
            // Relies on the line above: converting NaN or an out-of-range float to a byte is
            // undefined.
            pixel[c] = static_cast<std::uint8_t>(mixed);
        }
    }
    return bitmap.toImage();
}

platform::Image ZQRImage::imageWithColor(const platform::Image& image, const platform::Color& color)
{
    return platform::tinted(image, color);
}
