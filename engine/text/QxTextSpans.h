#pragma once

#include <climits>
#include <cstdint>

struct FT_Span_;

// What the rasteriser's span callbacks receive as their user data, for measuring a glyph's ink and for
// writing its coverage into a text texture.
//
// Target rows are counted from the first row in memory (the top of the text) downwards; the glyph origin
// is a column and a row of the target and may lie outside it (a mark stacked above the line, a glyph past
// the cut of a bounded texture): it is kept as numbers, never as a pointer, so that no address outside the
// buffer is ever formed.
struct spanner_baton_t
{
    // Writing: the target buffer [first_pixel, last_pixel) of rows of `pitch` bytes, `bpp` bytes a pixel,
    // and the origin of the glyph being drawn.
    unsigned char* first_pixel = nullptr;
    unsigned char* last_pixel = nullptr;
    std::uint32_t pitch = 0;
    std::int32_t bpp = 0;
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;

    // Measuring, in span coordinates (columns right, rows up from the origin): the leftmost span start and
    // rightmost span end, the lowest and highest row. Empty (minima above maxima) until a span is seen.
    std::int32_t min_span_x = INT32_MAX;
    std::int32_t max_span_x = INT32_MIN;
    std::int32_t min_y = INT32_MAX;
    std::int32_t max_y = INT32_MIN;

    void resetExtent()
    {
        min_span_x = INT32_MAX;
        max_span_x = INT32_MIN;
        min_y = INT32_MAX;
        max_y = INT32_MIN;
    }
    bool hasExtent() const { return min_span_x <= max_span_x; }
};

// FreeType direct-rendering span callbacks (FT_SpanFunc) over a spanner_baton_t.
//
// A span (y, x, length, coverage) covers the target row y rows above the origin's row and the columns
// origin_x + x - 1 to origin_x + x + length - 2. Nothing outside the buffer is written: a call whose row
// lies above the first row or below the last writes nothing, and columns outside the row are dropped, so a
// span never runs into the neighbouring row either.
namespace QxTextSpans {

// Records the extent of the spans; writes nothing.
void measure(int y, int count, const FT_Span_* spans, void* baton);
// Every byte of each covered pixel OR-ed with the coverage: the alpha of a one-byte target, white with
// that alpha in a four-byte one.
void fill(int y, int count, const FT_Span_* spans, void* baton);
// Four-byte targets only (others are left alone): red, green and blue of each covered pixel become 0 and
// the alpha is OR-ed with the coverage, the dark border around outlined letters.
void border(int y, int count, const FT_Span_* spans, void* baton);

} // namespace QxTextSpans
