#pragma once

#include "images/QxImageReader.h"

#include <cstdint>

// PNG files through libpng. Every picture is delivered as RGBA with 8-bit channels: palettes, greyscale
// and low bit depths are expanded, 16-bit samples reduced, transparency chunks turned into alpha, and
// pictures without alpha get opaque alpha bytes. Damaged or truncated files give no image; so does a picture
// larger than its image data can inflate to, before any memory is allocated for it.
class QxPngImageReader : public QxEngine::QxImageReader
{
public:
    bool acceptsExtension(const std::string& extension) const override;
    QxRefPtr<QxEngine::QxImage> read(const QxDataBuffer* buffer) override;

    // The width and height the header gives, read by the same decoder as read() reads them, before anything
    // of the picture is decoded or allocated; false when read() would fail on the chunks before the pixels.
    static bool readSize(const QxDataBuffer* buffer, uint32_t& width, uint32_t& height);
};
