/*
 * Converts pictures both ways between straight RGBA bytes and cairo's 32-bit words with
 * premultiplied colour. Both loops step rows by cairo's stride and build or split each word with
 * shifts, so the result doesn't depend on the machine's byte order. A round trip keeps alpha, but
 * colours under low alpha lose precision and those under alpha 0 come back black.
 */
#include "platform/drawing/PainterSurface.h"

#include "platform/drawing/Image.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace platform {

_cairo_surface* PainterSurface::newSurface(const Image& image)
{
    // The loop below reads four bytes for each pixel, so a buffer of another length is refused
    // before anything is allocated.
    if (image.isEmpty() || image.mPixels.size() != size_t(image.mWidth) * size_t(image.mHeight) * 4)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.mWidth, image.mHeight);
    // On failure cairo returns an error surface, not null, and that still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Direct pixel access has to lie between this flush and the mark_dirty below, or cairo may
    // work with stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.mHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < image.mWidth; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            const unsigned a = p[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            const auto premultiply = [a](unsigned c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

Image PainterSurface::toImage(_cairo_surface* surface, double scale)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return Image();
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Image image(width, height, scale);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t value = row[x];
            const unsigned a = value >> 24;
            std::uint8_t* p = image.pixel(x, y);
            // Alpha 0 would divide by zero. The result fits a byte as long as no colour exceeds
            // its alpha: 100 at alpha 128 gives 25564 / 128 = 199, one below the 200 it may have
            // started as.
            const auto straighten = [a](unsigned c) { return a ? std::uint8_t((c * 255 + a / 2) / a) : 0; };
            p[0] = straighten((value >> 16) & 0xff);
            p[1] = straighten((value >> 8) & 0xff);
            p[2] = straighten(value & 0xff);
            p[3] = std::uint8_t(a);
        }
    }
    return image;
}

} // namespace platform
