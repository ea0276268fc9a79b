/*
 * Makes PNG pictures for a venue map: round badges with a white symbol, and logos with white text
 * on a rounded rectangle. A category is looked up in a fixed table for its symbol and colour, and
 * drawIcon then loads that symbol's SVG from a folder. Both drawing methods let cairo rasterise
 * shapes, build a buffer of straight RGBA from its pixels, and hand that to QxPngEncoder. They
 * report failure by returning an empty vector and putting a message in error.
 */
#include "QxMapSymbols.h"

#include "QxUtf8Check.h"

#include "QxPngEncoder.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// The badges' colours, as the trades are told apart on street maps.
constexpr QxVenueDescription::Colour kFood = {0xc7, 0x74, 0x00, 0xff};
constexpr QxVenueDescription::Colour kShop = {0xac, 0x39, 0xac, 0xff};
constexpr QxVenueDescription::Colour kService = {0x00, 0x73, 0xb0, 0xff};
constexpr QxVenueDescription::Colour kHealth = {0xbf, 0x00, 0x00, 0xff};

// Categories may share a symbol, as fashion and clothes do. The symbol is also the file's path
// below the folder, without its extension, so a new row must pass isSymbolName or drawIcon refuses
// it.
const QxMapSymbols::Entry kTable[] = {
    {"cafe", "amenity/cafe", kFood},
    {"restaurant", "amenity/restaurant", kFood},
    {"fast_food", "amenity/fast_food", kFood},
    {"bar", "amenity/bar", kFood},
    {"ice_cream", "amenity/ice_cream", kFood},
    {"bakery", "shop/bakery", kFood},
    {"supermarket", "shop/supermarket", kShop},
    {"fashion", "shop/clothes", kShop},
    {"clothes", "shop/clothes", kShop},
    {"shoes", "shop/shoes", kShop},
    {"jewelry", "shop/jewelry", kShop},
    {"electronics", "shop/electronics", kShop},
    {"mobile_phone", "shop/mobile_phone", kShop},
    {"books", "shop/stationery", kShop},
    {"toys", "shop/toys", kShop},
    {"sports", "shop/sports", kShop},
    {"gift", "shop/gift", kShop},
    {"florist", "shop/florist", kShop},
    {"perfumery", "shop/perfumery", kShop},
    {"beauty", "shop/beauty", kShop},
    {"hairdresser", "shop/hairdresser", kShop},
    {"optician", "shop/optician", kShop},
    {"department_store", "shop/department_store", kShop},
    {"pharmacy", "amenity/pharmacy", kHealth},
    {"toilets", "amenity/toilets", kService},
    {"lift", "highway/elevator", kService},
    {"elevator", "highway/elevator", kService},
    {"atm", "amenity/atm", kService},
    {"bank", "amenity/bank", kService},
    {"post_office", "amenity/post_office", kService},
    {"cinema", "amenity/cinema", kService},
    {"parking", "amenity/parking", kService},
    {"information", "tourism/board", kService},
};

// Share of the badge the symbol fills.
constexpr double kSymbolShare = 0.62;

} // namespace

// drawIcon does not call this; it reads from whichever folder its caller passes.
std::string QxMapSymbols::getFolder()
{
    return QX_MAP_SYMBOLS_DIR;
}

// Accepts exactly one slash with text on both sides, made of lower-case letters, digits and
// underscores: "amenity/cafe" passes, while "cafe", "/cafe", "amenity/", "a/b/c" and the empty
// string fail. Dots are refused, so a name can hold neither ".." nor an extension.
bool QxMapSymbols::isSymbolName(const std::string& name)
{
    const size_t slash = name.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size() ||
        name.find('/', slash + 1) != std::string::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
    });
}

// Compares the whole id, case included, from the top, so the first matching row wins. The result
// points into the static table, stays valid while the program runs and must not be freed; an
// unknown category gives null.
const QxMapSymbols::Entry* QxMapSymbols::findCategorySymbol(const std::string& categoryId)
{
    for (const Entry& entry : kTable)
        if (categoryId == entry.mCategory)
            return &entry;
    return nullptr;
}

// Works in two passes: librsvg renders the symbol for its coverage alone, then the loop computes
// the disc, rim and symbol for each pixel.
std::vector<unsigned char> QxMapSymbols::drawIcon(const std::string& folder, const std::string& symbol,
                                                  const QxVenueDescription::Colour& colour, std::string& error)
{
    if (!isSymbolName(symbol)) {
        error = "\"" + symbol + "\" is not a symbol's name (\"amenity/cafe\")";
        return {};
    }
    const std::string path = folder + "/" + symbol + ".svg";
    // GLib expects this to be null before a call that may set it. A successful load leaves it
    // null, so the render call below can use it again.
    GError* failure = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &failure);
    if (!handle) {
        error = "cannot read the symbol \"" + path + "\"" + (failure ? std::string(": ") + failure->message : "");
        if (failure)
            g_error_free(failure);
        return {};
    }
    // The symbol alone, black on transparency: its coverage becomes the white of the badge.
    constexpr int size = int(mscIconSize);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cairo = cairo_create(surface);
    const double side = kSymbolShare * size;
    // Centres the square: with a size of 100 the side is 62 and the margin 19 all round.
    const RsvgRectangle viewport = {0.5 * (size - side), 0.5 * (size - side), side, side};
    const bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, &failure);
    // The context and the handle are released before the result is checked, so both outcomes have
    // only the surface left to free.
    cairo_destroy(cairo);
    g_object_unref(handle);
    if (!drawn) {
        error = "cannot draw the symbol \"" + path + "\"" + (failure ? std::string(": ") + failure->message : "");
        if (failure)
            g_error_free(failure);
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    // Rows are stepped by the stride, which cairo may make longer than four bytes per pixel.
    const int stride = cairo_image_surface_get_stride(surface);

    // A disc of the colour with a white rim, the symbol white on it; edges smoothed over a pixel.
    std::vector<unsigned char> rgba(size_t(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint32_t argb = 0;
            // The pixel is a native-endian 32-bit word with alpha on top. Only alpha is read, so
            // the colours inside the SVG have no effect.
            std::memcpy(&argb, pixels + size_t(y) * stride + size_t(x) * 4, 4);
            const double symbolCover = double(argb >> 24) / 255.0;
            const double distance = std::hypot(x + 0.5 - 0.5 * size, y + 0.5 - 0.5 * size);
            // Each cover falls from 1 to 0 across the last pixel before its radius, the inner
            // radius being 2 smaller. With size 64, a distance of 31.5 gives outer 0.5 and inner
            // 0, a half-transparent white rim; 29.5 gives inner 0.5, midway between rim and
            // colour.
            const double outer = std::clamp(0.5 * size - distance, 0.0, 1.0);
            const double inner = std::clamp(0.5 * size - 2.0 - distance, 0.0, 1.0);
            // White where the rim or the symbol is, the colour elsewhere inside.
            const double white = std::max(1.0 - inner, symbolCover);
            unsigned char* out = &rgba[(size_t(y) * size + size_t(x)) * 4];
            // Mixes from the colour to 255: a channel of 116 with white 0.5 becomes 186.
            out[0] = static_cast<unsigned char>(std::lround(colour.mRed + white * (255 - colour.mRed)));
            out[1] = static_cast<unsigned char>(std::lround(colour.mGreen + white * (255 - colour.mGreen)));
            out[2] = static_cast<unsigned char>(std::lround(colour.mBlue + white * (255 - colour.mBlue)));
            out[3] = static_cast<unsigned char>(std::lround(255.0 * outer));
        }
    }
    // Only now, since the loop reads memory that the surface owns.
    cairo_surface_destroy(surface);
    std::vector<unsigned char> png = QxPngEncoder::encode(mscIconSize, mscIconSize, rgba.data());
    if (png.empty())
        error = "the icon of \"" + symbol + "\" could not be encoded";
    return png;
}

namespace {

// White text centred on the logo's pixels (straight RGBA), as large as fits between the margins, rasterised
// by FreeType from the label font's file (not through fontconfig: the same file always gives the same
// pixels).
bool drawText(const std::string& text, double margin, std::vector<unsigned char>& rgba, std::string& error)
{
    const int width = int(QxMapSymbols::mscLogoWidth), height = int(QxMapSymbols::mscLogoHeight);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // If the font fails to open after the library has started, the library still has to be
    // released.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, QX_LOGO_FONT, 0, &face) != 0) {
        if (library)
            FT_Done_FreeType(library);
        error = std::string("the logo's font cannot be opened: ") + QX_LOGO_FONT;
        return false;
    }
    // The description's texts are UTF-8 (QxVenueDescription checks them).
    const std::u32string codes = QxUtf8Check::decode(text);
    // Measures the text in whole pixels; FreeType's advances are in 1/64 pixel, so 640 counts as
    // 10. It also leaves the face set to the size asked for, which the code below relies on.
    auto advanceOf = [&](unsigned pixels) {
        FT_Set_Pixel_Sizes(face, 0, pixels);
        long advance = 0;
        for (char32_t c : codes)
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
                advance += face->glyph->advance.x;
        return advance >> 6;
    };
    // Shrinks from 30 until the text fits, but never below 8. A text too wide even at 8 runs over
    // the margins and is cut at the picture's edge.
    unsigned size = 30;
    while (size > 8 && advanceOf(size) > width - 2 * long(margin))
        --size;
    // This call is needed for its side effect too: when size reaches 8 the loop ends without
    // measuring it, and the face would still be set to 9.
    const long textWidth = advanceOf(size);
    long penX = (width - textWidth) / 2;
    // The descender is negative below the baseline, so its sign is turned.
    const long ascent = face->size->metrics.ascender >> 6, descent = -(face->size->metrics.descender >> 6);
    // Centres the height from ascent to descent: with height 60, ascent 20 and descent 6 the
    // baseline is 37, leaving 17 above and below.
    const long baseline = (height + ascent - descent) / 2;
    for (char32_t c : codes) {
        // A character that fails to load is skipped here as in advanceOf, so it takes no room in
        // either.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
            for (unsigned column = 0; column < glyph->bitmap.width; ++column) {
                const long x = penX + glyph->bitmap_left + long(column);
                // bitmap_top counts upwards from the baseline while y grows downwards, hence the
                // minus.
                const long y = baseline - glyph->bitmap_top + long(row);
                // Also keeps the index below within rgba.
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const double cover = glyph->bitmap.buffer[long(row) * glyph->bitmap.pitch + column] / 255.0;
                unsigned char* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                for (int k = 0; k < 3; ++k)
                    out[k] = static_cast<unsigned char>(std::lround(out[k] + cover * (255 - out[k])));
                out[3] = static_cast<unsigned char>(std::lround(out[3] + cover * (255 - out[3])));
            }
        }
        penX += glyph->advance.x >> 6;
    }
    // The face goes first, because closing the library frees the faces that belong to it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

} // namespace

std::vector<unsigned char> QxMapSymbols::drawLogo(const std::string& text,
                                                  const QxVenueDescription::Colour& colour, std::string& error)
{
    const int width = int(mscLogoWidth), height = int(mscLogoHeight);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    // The badge: a rectangle with rounded corners, inset by a pixel so that its edge is smoothed.
    const double radius = 14.0, inset = 1.0;
    cairo_new_sub_path(cairo);
    // The corners run clockwise from the top right; cairo adds the straight edges by joining each
    // arc to the next.
    cairo_arc(cairo, width - inset - radius, inset + radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo, width - inset - radius, height - inset - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo, inset + radius, height - inset - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo, inset + radius, inset + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
    cairo_set_source_rgb(cairo, colour.mRed / 255.0, colour.mGreen / 255.0, colour.mBlue / 255.0);
    cairo_fill(cairo);
    cairo_destroy(cairo);
    cairo_surface_flush(surface);

    // Cairo's pixels are premultiplied native-endian ARGB; the PNG takes straight RGBA.
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            std::memcpy(&argb, pixels + size_t(y) * stride + size_t(x) * 4, 4);
            const unsigned alpha = argb >> 24;
            unsigned char* out = &rgba[(size_t(y) * width + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                // The shifts are 16, 8 and 0, for red, green and blue.
                const unsigned premultiplied = (argb >> (16 - 8 * c)) & 0xff;
                // Divides the alpha out again, rounding to nearest: 64 at alpha 128 becomes 128.
                // An alpha of 0 would divide by zero and has no colour to recover, so it gives 0.
                out[c] =
                    alpha ? static_cast<unsigned char>(std::min(255u, (premultiplied * 255 + alpha / 2) / alpha))
                          : 0;
            }
            out[3] = static_cast<unsigned char>(alpha);
        }
    }
    cairo_surface_destroy(surface);
    // The text blends in straight RGBA, so it has to follow the conversion. The corner radius
    // serves as its side margin, and drawText has already filled in error when it fails.
    if (!drawText(text, radius, rgba, error))
        return {};
    std::vector<unsigned char> png = QxPngEncoder::encode(mscLogoWidth, mscLogoHeight, rgba.data());
    if (png.empty())
        error = "the logo could not be encoded";
    return png;
}
