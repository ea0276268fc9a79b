/*
 * Packs RGBA pixels into a complete PNG in memory. The rows are laid out with a filter byte each
 * and deflated in one call, then the signature and the IHDR, IDAT and IEND chunks are appended in
 * the order the format demands. An empty result means failure.
 */
#include "QxPngEncoder.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace {

// The highest byte goes first, as PNG requires: 256 is appended as 00 00 01 00.
void appendBigEndian(std::vector<unsigned char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void appendChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    // The length counts the data alone, so IEND gets 0 although its four type bytes follow.
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data.
    appendBigEndian(out,
                    static_cast<uint32_t>(crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start))));
}

} // namespace

std::vector<unsigned char> QxPngEncoder::encode(unsigned width, unsigned height, const unsigned char* rgba)
{
    if (width == 0 || height == 0)
        return {};
    // Each scanline: filter type 0, then its pixels.
    const size_t rowBytes = size_t(width) * 4;
    // The zero fill already sets the filter bytes, so only pixels are copied: 2 x 2 pixels take 2
    // * (8 + 1) = 18 bytes.
    std::vector<unsigned char> scanlines(size_t(height) * (rowBytes + 1), 0);
    for (size_t row = 0; row < height; ++row)
        std::memcpy(&scanlines[row * (rowBytes + 1) + 1], rgba + row * rowBytes, rowBytes);
    std::vector<unsigned char> compressed(compressBound(static_cast<uLong>(scanlines.size())));
    // Goes in as the buffer's capacity and comes back as the bytes used.
    uLongf compressedSize = static_cast<uLongf>(compressed.size());
    if (compress2(compressed.data(), &compressedSize, scanlines.data(), static_cast<uLong>(scanlines.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    compressed.resize(compressedSize);

    std::vector<unsigned char> header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // Bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}
