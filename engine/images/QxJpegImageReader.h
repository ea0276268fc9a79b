#pragma once

#include "images/QxImageReader.h"

#include <cstdint>

// JPEG files through libjpeg. Colour pictures give 3 components; greyscale ones are expanded to 3 equal
// components, so that every decoded JPEG can become an RGB texture. Other colour spaces (CMYK) and files
// that end before their last scanline give no image. Memory follows the data, not the size the header
// announces: the pixels grow as rows are decoded, and a progressive file may keep no more coefficients
// than its bytes can code.
class QxJpegImageReader : public QxEngine::QxImageReader
{
public:
    bool acceptsExtension(const std::string& extension) const override;
    QxRefPtr<QxEngine::QxImage> read(const QxDataBuffer* buffer) override;

    // The width and height the file's header gives, read by the same decoder as read() reads them, before
    // anything of the picture is decoded or allocated; false when read() would fail on the header.
    static bool readSize(const QxDataBuffer* buffer, uint32_t& width, uint32_t& height);
};
