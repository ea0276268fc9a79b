/*
 * Renders each code's glyph with FreeType into the alpha of one atlas image, and records in the
 * font where the glyph lies and how wide it is. The atlas is then written as a PNG file and read
 * back, because the font keeps the encoded bytes and not the pixels. Everything depends on one
 * baseline, taken from the face's metrics, so that glyphs of different heights line up across
 * cells. A failure to open the font or to write or read the file returns null with a message.
 */
#include "QxOverlayFontRasteriser.h"

#include "bytearrays/QxByteArray.h"
#include "platform/drawing/Image.h"
#include "text/QxOverlayFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Large enough for the monospace fonts the engine uses to fit ascent and descent in a 16-pixel cell.
constexpr int scPixelSize = 13;

bool isControl(int code)
{
    return code < 32 || (code >= 127 && code < 160);
}

// Releases FreeType on every return path, including one where only the library was made. The face
// goes first, because it belongs to the library.
class FaceHolder
{
public:
    ~FaceHolder()
    {
        if (mFace)
            FT_Done_Face(mFace);
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// Copies the rendered glyph into its cell, clipped to the cell, the baseline `baseline` pixels below the
// cell's top.
void drawGlyph(const FT_GlyphSlot slot, int cellX, int cellY, int baseline, platform::Image& atlas)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    // The loop below reads one byte of coverage per pixel, which holds only for this mode; a glyph
    // in another mode leaves its cell as it was.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const int size = QxOverlayFontRasteriser::mscCellSize;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // `bitmap_top` counts upwards from the baseline to the first row: with a baseline of 13
        // and a top of 9, row 0 lands on y = 4. Rows and columns outside the cell are dropped, so
        // no glyph spills into a neighbour.
        const int y = baseline - slot->bitmap_top + static_cast<int>(row);
        if (y < 0 || y >= size)
            continue;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = slot->bitmap_left + static_cast<int>(column);
            if (x < 0 || x >= size)
                continue;
            // `pitch` is the signed distance in bytes between rows and can differ from the width.
            const unsigned char coverage = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
            std::uint8_t* pixel = atlas.pixel(cellX + x, cellY + y);
            pixel[3] = std::max(pixel[3], coverage);
        }
    }
}

} // namespace

QxRefPtr<QxOverlayFont> QxOverlayFontRasteriser::rasterise(const std::string& fontPath, const std::string& pngPath,
                                                           std::string& error)
{
    FaceHolder holder;
    // The order matters: each step uses what the one before it made, and the first failure stops
    // the chain. A width of 0 means the same as the height.
    if (FT_Init_FreeType(&holder.mLibrary) != 0 ||
        FT_New_Face(holder.mLibrary, fontPath.c_str(), 0, &holder.mFace) ||
        FT_Set_Pixel_Sizes(holder.mFace, 0, scPixelSize) != 0) {
        error = "cannot open the font " + fontPath;
        return nullptr;
    }
    FT_Face face = holder.mFace;
    // Metrics are in 1/64 pixel, and adding 63 rounds up: 784 (12.25 pixels) gives 13, so the
    // ascent is not cut.
    const int baseline = static_cast<int>((face->size->metrics.ascender + 63) >> 6);

    // White everywhere, so that linear filtering at a glyph's edge fades its alpha and never its colour.
    platform::Image atlas(mscAtlasSize, mscAtlasSize);
    for (size_t i = 0; i < atlas.mPixels.size(); i += 4)
        std::memset(&atlas.mPixels[i], 255, 3);

    // Used when the face cannot load a space; otherwise its advance is rounded to the nearest
    // pixel, 500 / 64 becoming 8.
    int spaceAdvance = scPixelSize / 2;
    if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0)
        spaceAdvance = static_cast<int>((face->glyph->advance.x + 32) >> 6);

    QxRefPtr<QxOverlayFont> font(new QxOverlayFont());
    const int columns = mscAtlasSize / mscCellSize;
    for (int code = 0; code < QxOverlayFont::mscNbGlyphs; ++code) {
        const int cellX = (code % columns) * mscCellSize;
        const int cellY = (code / columns) * mscCellSize;
        int advance = spaceAdvance;
        const bool replacement = code == QxOverlayFont::mscReplacementGlyph;
        const FT_ULong character = replacement ? 0xFFFD : static_cast<FT_ULong>(code);
        // The replacement glyph's code is let through even if it is a control code. If loading
        // fails, the cell stays empty and keeps the space's advance.
        if ((!isControl(code) || replacement) && FT_Load_Char(face, character, FT_LOAD_RENDER) == 0) {
            advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
            drawGlyph(face->glyph, cellX, cellY, baseline, atlas);
        }
        // A wider advance would make the glyph's rectangle show part of the next cell.
        advance = std::clamp(advance, 0, mscCellSize);
        // Texture rows are stored bottom row first: v is 1 at the atlas's top.
        const float size = static_cast<float>(mscAtlasSize);
        // Code 65 is in cell (16, 64); with an advance of 8 it spans 0.0625 to 0.09375 across and
        // 0.75 down to 0.6875.
        const float left = static_cast<float>(cellX) / size;
        const float right = static_cast<float>(cellX + advance) / size;
        const float top = 1.0f - static_cast<float>(cellY) / size;
        const float bottom = 1.0f - static_cast<float>(cellY + mscCellSize) / size;
        font->setGlyphCoord(code, 0, left, top);
        font->setGlyphCoord(code, 1, left, bottom);
        font->setGlyphCoord(code, 2, right, top);
        font->setGlyphCoord(code, 3, right, bottom);
        font->setGlyphWidth(code, static_cast<float>(advance) / size);
    }

    platform::Error failure;
    if (!platform::writePng(atlas, pngPath, &failure)) {
        error = "cannot write " + pngPath;
        return nullptr;
    }
    std::ifstream file(pngPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Also catches a file that could not be opened, since reading it yields no bytes.
    if (bytes.empty()) {
        error = "cannot read back " + pngPath;
        return nullptr;
    }
    auto* data = new unsigned char[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    font->setTextureFile(new QxByteArray(static_cast<int32_t>(bytes.size()), 1, data, true));
    return font;
}
