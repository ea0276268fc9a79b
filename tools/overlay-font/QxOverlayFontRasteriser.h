#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxOverlayFont;

// Makes the engine's overlay font from a TrueType font: 256 cells of 16 x 16 pixels (code points 0 to 255,
// Latin-1) in a 256 x 256 atlas, white glyphs whose alpha is their coverage, kept in the font as a PNG
// file. Control codes (0-31, 127-159) get empty cells one space wide, but for SUB, whose cell holds the
// replacement character U+FFFD that the overlay draws for what it has no glyph for. Cells are 16 pixels high and
// the atlas 256 pixels wide, which is what the overlay font's layout scales expect.
class QxOverlayFontRasteriser
{
public:
    static constexpr int mscCellSize = 16;
    static constexpr int mscAtlasSize = 256;

    // Null, with the reason in `error`, when the font cannot be opened or the atlas cannot be encoded.
    // `pngPath` receives the atlas as a PNG file, also kept for looking at it.
    static QxRefPtr<QxOverlayFont> rasterise(const std::string& fontPath, const std::string& pngPath,
                                             std::string& error);
};
