// Draws the SDK resource bundle's layered icons into a folder, at scales 1, 2 and 3: <name>.png,
// <name>@2x.png and <name>@3x.png. The same program gives the same bytes on every run.
//
// Usage: sdk-images OUTPUT_FOLDER
#include "SdkIconShapes.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool drawIcon(const SdkIcon& icon, int scale, const std::string& path)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon.mWidth * scale, icon.mHeight * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    icon.mDraw(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool written = drawn && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written)
        std::fprintf(stderr, "sdk-images: cannot draw or write %s\n", path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sdk-images OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "sdk-images: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    bool ok = true;
    for (const SdkIcon& icon : sdkIcons()) {
        for (int scale = 1; scale <= 3; ++scale) {
            const std::string suffix = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
            ok = drawIcon(icon, scale, folder + "/" + icon.mName + suffix + ".png") && ok;
        }
    }
    // Cairo's caches are released so that a leak check of this program sees nothing left.
    cairo_debug_reset_static_data();
    return ok ? 0 : 1;
}
