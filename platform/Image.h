#pragma once

#include "platform/Error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An RGBA bitmap of 8 bits per channel, rows top to bottom, 4 x width bytes per row without padding.
struct Image
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint8_t> mPixels;

    Image() = default;
    // Pixels zeroed (transparent black).
    Image(int width, int height);

    bool isEmpty() const { return mWidth <= 0 || mHeight <= 0; }
    // The four bytes of a pixel; the coordinates must lie inside the image.
    std::uint8_t* pixel(int x, int y) { return mPixels.data() + (static_cast<size_t>(y) * mWidth + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const
    {
        return mPixels.data() + (static_cast<size_t>(y) * mWidth + x) * 4;
    }
};

// Writes the image as an 8-bit RGBA PNG file. False (with the reason) for an empty image or a file that
// cannot be written; a partly written file is removed.
bool writePng(const Image& image, const std::string& path, Error* error = nullptr);
// Reads a PNG file of any colour type and depth into RGBA 8 bits per channel (grey spreads to the three
// colours, a missing alpha is opaque). False (with the reason, image emptied) for a file that cannot be
// read, is not a PNG, is damaged, or is larger than 16384 pixels on a side.
bool readPng(const std::string& path, Image& image, Error* error = nullptr);

} // namespace platform
