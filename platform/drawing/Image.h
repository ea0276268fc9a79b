#pragma once

#include "platform/runtime/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Color;

// An RGBA bitmap of 8 bits per channel, not premultiplied, rows top to bottom, 4 x width bytes per row
// without padding. `mScale` is pixels per point: the image measures mWidth / mScale by mHeight / mScale
// points. Every operation below keeps the scale of its source unless it says otherwise.
struct Image
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint8_t> mPixels;
    double mScale = 1.0;

    Image() = default;
    // Pixels zeroed (transparent black). A scale that is not a positive finite number is 1.
    Image(int width, int height, double scale = 1.0);

    bool isEmpty() const { return mWidth <= 0 || mHeight <= 0; }
    double widthInPoints() const { return mWidth / mScale; }
    double heightInPoints() const { return mHeight / mScale; }
    // The four bytes of a pixel; the coordinates must lie inside the image.
    std::uint8_t* pixel(int x, int y) { return mPixels.data() + (static_cast<size_t>(y) * mWidth + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const
    {
        return mPixels.data() + (static_cast<size_t>(y) * mWidth + x) * 4;
    }

    // An image of width x height pixels filled with the colour (components clamped to 0..1); empty for a
    // size that is not positive or larger than the decoders accept.
    static Image solid(const Color& color, int width, int height, double scale = 1.0);
};

// The largest side, in pixels, that decoding and resampling accept.
constexpr int scMaxImageSide = 16384;

// Writes the image as an 8-bit RGBA PNG file. False (with the reason) for an empty image or a file that
// cannot be written; a partly written file is removed.
bool writePng(const Image& image, const std::string& path, Error* error = nullptr);
// Encodes the image as an 8-bit RGBA PNG into `bytes` (replaced). False (with the reason, bytes emptied)
// for an empty image or one whose pixel buffer does not match its size.
bool encodePng(const Image& image, std::vector<std::uint8_t>& bytes, Error* error = nullptr);
// Reads a PNG file of any colour type and depth into RGBA 8 bits per channel (grey spreads to the three
// colours, a missing alpha is opaque), at scale 1. False (with the reason, image emptied) for a file that
// cannot be read, is not a PNG, is damaged, or is larger than scMaxImageSide pixels on a side.
bool readPng(const std::string& path, Image& image, Error* error = nullptr);
// Decodes PNG or JPEG bytes (told apart by their signature) into RGBA at the given scale; JPEG is opaque
// and grey or CMYK spread to RGB. False (with the reason, image emptied) for empty, truncated, damaged or
// unknown input and for images larger than scMaxImageSide pixels on a side. Never reads past `size`.
bool decodeImage(const std::uint8_t* data, size_t size, Image& image, Error* error = nullptr, double scale = 1.0);
bool decodeImage(const std::vector<std::uint8_t>& bytes, Image& image, Error* error = nullptr, double scale = 1.0);
// decodeImage on the bytes of a file; the reason names the path.
bool readImage(const std::string& path, Image& image, Error* error = nullptr, double scale = 1.0);

// The image stretched (bilinear, proportions not kept) to width x height points at `scale`: the result has
// width x scale by height x scale pixels, each truncated. Empty for an empty source, a size below one pixel
// or above scMaxImageSide. Colours are averaged premultiplied, so transparent pixels do not bleed.
Image stretched(const Image& image, double width, double height, double scale);
// The image used as an alpha mask: same size and scale, every pixel the colour, its alpha the colour's
// alpha times the source pixel's alpha. The source's colours do not matter.
Image tinted(const Image& image, const Color& color);

} // namespace platform
