#pragma once

#include <vector>

// PNG files of 8-bit RGBA pixels, for the images the builder makes itself (colour swatches, generated
// icons): one IDAT chunk, no filtering, zlib at its best compression. The same pixels always give the same
// bytes.
class QxPngEncoder
{
public:
    // `rgba` holds width x height pixels, rows from the top. Empty when the size is 0 or the pixels cannot be
    // compressed.
    static std::vector<unsigned char> encode(unsigned width, unsigned height, const unsigned char* rgba);
};
