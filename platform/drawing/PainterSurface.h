#pragma once

struct _cairo_surface;

namespace platform {

struct Image;

// Moves pixels between platform::Image (RGBA, straight alpha) and cairo's image surfaces (native-endian
// premultiplied ARGB), for the painter and the window's snapshot.
class PainterSurface
{
public:
    // A new surface with the image's pixels (the caller destroys it); null for an empty image or when cairo
    // cannot make one.
    static _cairo_surface* newSurface(const Image& image);
    // The surface's pixels as an image of that scale; an empty image for a surface that is not ARGB32.
    static Image toImage(_cairo_surface* surface, double scale);
};

} // namespace platform
