#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct Image;

// An 8-bit RGBA bitmap with its colours premultiplied by alpha (each channel at most alpha), rows top to
// bottom without padding, in red, green, blue, alpha byte order. Pixel-wise recolouring works here so that
// transparent edges mix correctly; the conversion back divides by alpha again.
struct PremultipliedBitmap
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint8_t> mPixels;
    double mScale = 1.0;

    // Rounded to nearest: exact for alpha 255 (colours unchanged) and alpha 0 (all channels 0).
    static PremultipliedBitmap fromImage(const Image& image);
    // Colours divided by alpha, rounded to nearest and clamped to 255 (a channel above its alpha, which a
    // recolouring may leave, saturates); alpha 0 gives transparent black. Size and scale kept.
    Image toImage() const;

    std::uint8_t* pixel(int x, int y) { return mPixels.data() + (static_cast<size_t>(y) * mWidth + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const
    {
        return mPixels.data() + (static_cast<size_t>(y) * mWidth + x) * 4;
    }
};

} // namespace platform
