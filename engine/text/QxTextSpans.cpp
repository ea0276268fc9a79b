/*
 * Receives the spans FreeType produces for a glyph and either measures them or writes them into a
 * pixel buffer. The two writing callbacks share writeSpans, which finds the row, clips each span
 * to it and hands every remaining pixel to the callback's own small writer.
 */
#include "text/QxTextSpans.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

// The bytes of the target row the spans of one call write to, or null when the row lies outside the
// buffer; `columns` receives the row's width in pixels.
unsigned char* targetRow(const spanner_baton_t& baton, int y, std::int64_t& columns)
{
    if (!baton.first_pixel || baton.last_pixel <= baton.first_pixel || baton.pitch == 0 || baton.bpp <= 0)
        return nullptr;
    // Span rows count upwards and target rows downwards: with origin_y 20, y 5 is row 15 and y -3
    // is row 23. The 64-bit arithmetic keeps extreme origins from overflowing.
    const std::int64_t row = std::int64_t(baton.origin_y) - y;
    const std::int64_t rows = (baton.last_pixel - baton.first_pixel) / std::int64_t(baton.pitch);
    if (row < 0 || row >= rows)
        return nullptr;
    columns = std::int64_t(baton.pitch) / baton.bpp;
    return baton.first_pixel + row * std::int64_t(baton.pitch);
}

template <class Write> void writeSpans(void* user, int y, int count, const FT_Span* spans, Write write)
{
    const spanner_baton_t& baton = *static_cast<const spanner_baton_t*>(user);
    std::int64_t columns = 0;
    unsigned char* row = targetRow(baton, y, columns);
    if (!row)
        return;
    for (int i = 0; i < count; ++i) {
        // With origin_x 10, a span at x 3 of length 4 covers columns 12 to 15. A span of length 0
        // ends before it starts and writes nothing.
        const std::int64_t first = std::int64_t(baton.origin_x) + spans[i].x - 1;
        const std::int64_t last = first + spans[i].len - 1;
        for (std::int64_t column = std::max<std::int64_t>(first, 0); column <= std::min(last, columns - 1);
             ++column)
            write(row + column * baton.bpp, baton.bpp, spans[i].coverage);
    }
}

} // namespace

namespace QxTextSpans {

void measure(int y, int count, const FT_Span_* spans, void* user)
{
    spanner_baton_t& baton = *static_cast<spanner_baton_t*>(user);
    for (int i = 0; i < count; ++i) {
        // The extent takes x as FreeType gives it, without the one-column shift that writeSpans
        // applies.
        baton.min_span_x = std::min<std::int32_t>(baton.min_span_x, spans[i].x);
        baton.max_span_x = std::max<std::int32_t>(baton.max_span_x, spans[i].x + spans[i].len);
    }
    if (count > 0) {
        baton.min_y = std::min(baton.min_y, y);
        baton.max_y = std::max(baton.max_y, y);
    }
}

void fill(int y, int count, const FT_Span_* spans, void* user)
{
    writeSpans(user, y, count, spans, [](unsigned char* pixel, int bpp, unsigned char coverage) {
        // OR never lowers a byte, so where glyphs overlap the later one cannot erase the earlier.
        for (int byte = 0; byte < bpp; ++byte)
            pixel[byte] |= coverage;
    });
}

void border(int y, int count, const FT_Span_* spans, void* user)
{
    // The writer below touches pixel[3], which would run into the next pixel of a narrower format.
    if (static_cast<const spanner_baton_t*>(user)->bpp != 4)
        return;
    writeSpans(user, y, count, spans, [](unsigned char* pixel, int, unsigned char coverage) {
        pixel[0] = 0;
        pixel[1] = 0;
        pixel[2] = 0;
        pixel[3] |= coverage;
    });
}

} // namespace QxTextSpans
