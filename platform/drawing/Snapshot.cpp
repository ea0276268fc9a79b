/*
 * Renders a window off screen and returns or writes the picture. The views are prepared and laid
 * out, then painted into a temporary surface whose pixels are copied into an image before it is
 * destroyed.
 */
#include "platform/drawing/Snapshot.h"

#include "platform/drawing/PainterSurface.h"
#include "platform/views/ViewPainter.h"
#include "platform/views/Window.h"

#include <cairo.h>

#include <cmath>

namespace platform {

Image Snapshot::capture(Window& window)
{
    // Preparation comes before layout, and the size is read after both, so changes made by either
    // are in the picture.
    ViewPainter::prepareTree(window);
    window.layoutIfNeeded();
    const double scale = window.getContentScaleFactor();
    const Size& size = window.getBounds().size;
    // The small slack absorbs floating-point excess: 100 points at scale 1.1 come to just over 110
    // and would otherwise take 111 pixels.
    const double pixelWidth = std::ceil(size.width * scale - 1e-9),
                 pixelHeight = std::ceil(size.height * scale - 1e-9);
    // Written as negations so that NaN is refused too, before the conversion to int.
    if (!(pixelWidth >= 1.0) || !(pixelHeight >= 1.0) || pixelWidth > scMaxImageSide ||
        pixelHeight > scMaxImageSide)
        return Image();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pixelWidth), int(pixelHeight));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Image();
    }
    cairo_t* context = cairo_create(surface);
    cairo_scale(context, scale, scale);
    ViewPainter::paintTree(window, context, scale);
    cairo_destroy(context);
    Image image = PainterSurface::toImage(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

bool Snapshot::writePng(Window& window, const std::string& path, Error* error)
{
    const Image image = capture(window);
    if (image.isEmpty()) {
        if (error)
            error->mReason = "the window has nothing to draw";
        return false;
    }
    // The qualifier is needed because the member of the same name hides the free function.
    return platform::writePng(image, path, error);
}

} // namespace platform
