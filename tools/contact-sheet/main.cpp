// Lays pictures out in a grid, each scaled to one width under its caption, and writes the sheet as a PNG file:
// the one picture of a scripted session a person looks at first. A picture's caption is its file name without
// the extension, its leading number kept apart ("03-card-long.png" reads "03  card long").
//
// Usage: contact-sheet [--columns N] [--width POINTS] OUTPUT.png PICTURE.png...
#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Space left around the sheet and between cells. With the defaults, a full row is 4 * (320 + 16) +
// 16 = 1360 pixels wide.
constexpr int mscMargin = 16;
constexpr int mscCaptionHeight = 28;
constexpr double mscCaptionSize = 15.0;
constexpr int mscDefaultColumns = 4;
constexpr int mscDefaultWidth = 320;
// Bounds that keep a sheet within what cairo can allocate.
constexpr int mscMaxColumns = 32;
constexpr int mscMaxWidth = 2048;
constexpr int mscMaxSheetSide = 32767;

// A plain record that owns nothing by itself: copies share one surface, and there is no
// destructor. The surface must be destroyed once, through releaseAll for those in the list.
struct Picture
{
    std::string mCaption;
    cairo_surface_t* mSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

// The whole word has to be a number, so "12x" is refused although its digits parse. A refused call
// may still have changed `value`, so callers must not go on with it.
bool readCount(const char* text, int low, int high, int& value)
{
    const std::string word = text;
    const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), value);
    return failed == std::errc() && end == word.data() + word.size() && value >= low && value <= high;
}

// "03-card-long.png" has the stem "03-card-long": `digits` is 2, the number becomes "03" with two
// spaces, and "card-long" loses its dash. Without a dash right after the digits, as in "3d-view",
// or with digits alone, nothing is split off.
std::string captionOf(const std::string& path)
{
    std::string name = std::filesystem::path(path).stem().string();
    const size_t digits = name.find_first_not_of("0123456789");
    std::string number;
    if (digits != 0 && digits != std::string::npos && name[digits] == '-') {
        number = name.substr(0, digits) + "  ";
        name.erase(0, digits + 1);
    }
    std::replace(name.begin(), name.end(), '-', ' ');
    return number + name;
}

void releaseAll(std::vector<Picture>& pictures)
{
    for (Picture& picture : pictures)
        cairo_surface_destroy(picture.mSurface);
    pictures.clear();
}

// Wrong arguments exit with 2, while failures on pictures or on the output exit with 1.
int usage()
{
    std::fprintf(stderr, "usage: contact-sheet [--columns N] [--width POINTS] OUTPUT.png PICTURE.png...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int columns = mscDefaultColumns;
    int width = mscDefaultWidth;
    int at = 1;
    // Options come in pairs before the output name. Asking for `at + 1 < argc` keeps argv[at + 1]
    // readable; an option left without a value ends the loop and reaches the usage message below.
    for (; at + 1 < argc && std::string(argv[at]).rfind("--", 0) == 0; at += 2) {
        const std::string option = argv[at];
        if (option == "--columns" && readCount(argv[at + 1], 1, mscMaxColumns, columns))
            continue;
        if (option == "--width" && readCount(argv[at + 1], 16, mscMaxWidth, width))
            continue;
        std::fprintf(stderr,
                     "contact-sheet: %s takes a whole number (columns 1 to %d, width 16 to %d), not '%s'\n",
                     option.c_str(), mscMaxColumns, mscMaxWidth, argv[at + 1]);
        return usage();
    }
    // At least one picture must follow the output name. The column and row arithmetic below relies
    // on it, as `columns` would otherwise become 0 and divide.
    if (argc - at < 2)
        return usage();
    const std::string output = argv[at++];

    std::vector<Picture> pictures;
    int rowHeight = 0;
    for (; at < argc; ++at) {
        // On failure cairo returns a surface in an error state rather than null, so the status has
        // to be asked. That surface is not in the list yet and is released separately.
        Picture picture{captionOf(argv[at]), cairo_image_surface_create_from_png(argv[at])};
        if (cairo_surface_status(picture.mSurface) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "contact-sheet: cannot read the picture %s: %s\n", argv[at],
                         cairo_status_to_string(cairo_surface_status(picture.mSurface)));
            cairo_surface_destroy(picture.mSurface);
            releaseAll(pictures);
            return 1;
        }
        picture.mWidth = cairo_image_surface_get_width(picture.mSurface);
        picture.mHeight = cairo_image_surface_get_height(picture.mSurface);
        // The height after scaling to the common width: 1280 x 800 at width 320 gives 200, so the
        // row needs 228 with the caption. The tallest picture sets the height of every row.
        const int scaled = static_cast<int>(std::lround(double(picture.mHeight) * width / picture.mWidth));
        rowHeight = std::max(rowHeight, mscCaptionHeight + scaled);
        pictures.push_back(picture);
    }

    // Fewer pictures than columns narrow the sheet instead of leaving empty columns. The row count
    // rounds up: 5 pictures in 4 columns give (5 + 3) / 4 = 2 rows.
    columns = std::min<int>(columns, static_cast<int>(pictures.size()));
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    const long sheetWidth = long(columns) * (width + mscMargin) + mscMargin;
    const long sheetHeight = long(rows) * (rowHeight + mscMargin) + mscMargin;
    // Checked before the sizes are narrowed to int for cairo, and before the sheet is allocated.
    if (sheetWidth > mscMaxSheetSide || sheetHeight > mscMaxSheetSide) {
        std::fprintf(stderr,
                     "contact-sheet: a sheet of %ld x %ld pixels is too large: fewer or narrower pictures\n",
                     sheetWidth, sheetHeight);
        releaseAll(pictures);
        return 1;
    }

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(sheetWidth),
                                                        static_cast<int>(sheetHeight));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.91);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, mscCaptionSize);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        // Cells fill row by row. With 4 columns, width 320 and row height 228, picture 5 (counted
        // from 0) is in column 1 of row 1, at x = 352 and y = 260.
        const double x = mscMargin + double(i % size_t(columns)) * (width + mscMargin);
        const double y = mscMargin + double(i / size_t(columns)) * (rowHeight + mscMargin);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.17);
        // Cairo places text by its baseline, which lies 9 pixels above the picture to leave room
        // for descenders.
        cairo_move_to(cr, x, y + mscCaptionHeight - 9.0);
        cairo_show_text(cr, picture.mCaption.c_str());

        const double scale = double(width) / picture.mWidth;
        const double top = y + mscCaptionHeight;
        // The save and restore confine the move and the scale to this picture. Otherwise the
        // hairline and the following cells would be scaled too.
        cairo_save(cr);
        cairo_translate(cr, x, top);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, picture.mSurface, 0.0, 0.0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        // A hairline keeps a light screen apart from the sheet.
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.58);
        cairo_set_line_width(cr, 1.0);
        // A one-pixel line is centred on its path, so the half-pixel offset makes it cover whole
        // pixels just outside the picture: at x = 16 the left edge runs along 15.5 and fills pixel
        // 15.
        cairo_rectangle(cr, x - 0.5, top - 0.5, width + 1.0, std::round(picture.mHeight * scale) + 1.0);
        cairo_stroke(cr);
    }
    // A cairo context keeps its first error, so one question here covers all the drawing above,
    // including a sheet that could not be created. It must come before the context is destroyed.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(sheet);
    const cairo_status_t written =
        drawn ? cairo_surface_write_to_png(sheet, output.c_str()) : CAIRO_STATUS_NO_MEMORY;
    // The sheet and all pictures have to be gone before cairo's static data is reset below, since
    // that call expects no live cairo objects.
    cairo_surface_destroy(sheet);
    releaseAll(pictures);
    // Cairo's caches are released so that a leak check of this program sees nothing left.
    cairo_debug_reset_static_data();
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "contact-sheet: cannot write %s: %s\n", output.c_str(),
                     cairo_status_to_string(written));
        return 1;
    }
    return 0;
}
