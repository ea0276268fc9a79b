#pragma once

#include <cstdint>

// Where the overlay font finds the glyphs its 256 cells lack: a font that rasterises a code point into one
// more cell of the same size. The engine's text label manager is one (its label font). Main thread: the
// overlay font asks while it lays a frame's text out.
class QxOverlayGlyphSource
{
public:
    virtual ~QxOverlayGlyphSource() = default;

    // Draws the code point's glyph at `pixelSize` pixels into `cell`, `cellSize` x `cellSize` bytes of
    // coverage (0 to 255, rows from the top, cleared by the caller), its baseline the font's ascent below
    // the cell's top, and gives its advance in whole pixels. False, with the cell untouched, when the
    // source has no glyph for the code point (or no font at all).
    virtual bool rasteriseGlyph(std::uint32_t codePoint, int pixelSize, int cellSize, unsigned char* cell,
                                int& advance) = 0;
};
