#pragma once
#include "platform/drawing/Image.h"
#include "platform/layout/Geometry.h"

namespace platform {
struct Color;
}

// Picture helpers of the layer's screens and markers, over platform::Image. Pure functions; any thread
// (imageScaledToFitToSize reads the main screen's scale, which only the main thread sets).
class ZQRImage
{
public:
    ZQRImage() = delete;

    // A one-by-one image of the colour, at scale 1.
    static platform::Image imageWithColor(const platform::Color& color);
    // An image of `size` points at scale 1 (each side rounded up to whole pixels) filled with the colour;
    // empty for a size without area.
    static platform::Image imageWithColor(const platform::Color& color, const platform::Size& size);
    // The image stretched to exactly `size` points at the main screen's scale; proportions are not kept.
    static platform::Image imageScaledToFitToSize(const platform::Image& image, const platform::Size& size);
    // Recolours a layered icon, whose red channel marks the stroke, green the foreground and blue the
    // background: in the premultiplied bitmap each pixel's colour becomes R x stroke + G x foreground + B x
    // background (the colours' alpha unused), scaled by 255 / (R + G + B) when that sum is 256 or more, each
    // component truncated; alpha is kept. Same size and scale. Empty for an empty image.
    static platform::Image convertRGBLayers(const platform::Image& image, const platform::Color& foreground,
                                            const platform::Color& background, const platform::Color& stroke);
    // The image as an alpha mask filled with the colour: same size and scale, transparent where it was.
    static platform::Image imageWithColor(const platform::Image& image, const platform::Color& color);
};
