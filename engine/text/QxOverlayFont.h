#pragma once

#include "classes/QxObject.h"
#include "text/QxOverlayTextEntry.h"

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class QxByteArray;
class QxGraphicsTexture;
class QxModel;
class QxOverlayGlyphSource;
class QxRenderingTechniqueInstance;
struct QxTextLayoutState;
class QxVertexFormat;

// The engine's bitmap font for screen text: an atlas of 256 glyph cells, one per byte value, with the
// texture coordinates of each cell's corners and each glyph's advance width. The atlas comes as an encoded
// image file (PNG or JPEG bytes, one per array element) or as a texture. The engine's font is the built-in
// "LucidaMono.qxf": cells 16 pixels high in a 256-pixel-wide atlas, so that with the viewer's scales (see
// setScaleX) a line is 16 pixels high and a glyph of width w advances 256 x w pixels.
class QxOverlayFont : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxOverlayFont)

public:
    static constexpr int mscNbGlyphs = 256;
    // Corner order: top-left, bottom-left, top-right, bottom-right.
    static constexpr int mscNbCorners = 4;
    // The cell drawn for a code point that has none and for bytes that are not UTF-8: the control code
    // SUB, which no text shows, holds U+FFFD in the engine's font (tools/overlay-font).
    static constexpr int mscReplacementGlyph = 0x1A;

    // No image, all coordinates and widths 0, both scales 1.
    QxOverlayFont();
    QxOverlayFont(const QxOverlayFont&) = delete;
    QxOverlayFont& operator=(const QxOverlayFont&) = delete;
    ~QxOverlayFont() override;

    QxGraphicsTexture* getTexture() const { return mTexture.get(); }
    void setTexture(QxGraphicsTexture* texture);
    QxByteArray* getTextureFile() const { return mTextureFile.get(); }
    void setTextureFile(QxByteArray* file);

    // (u, v) of a glyph cell's corner; `glyph` below 256, `corner` below 4.
    float getGlyphU(int glyph, int corner) const { return mGlyphCoords[glyph][corner][0]; }
    float getGlyphV(int glyph, int corner) const { return mGlyphCoords[glyph][corner][1]; }
    void setGlyphCoord(int glyph, int corner, float u, float v);
    // Advance width in texture-width units.
    float getGlyphWidth(int glyph) const { return mGlyphWidths[glyph]; }
    void setGlyphWidth(int glyph, float width) { mGlyphWidths[glyph] = width; }

    // Lays out the text overlay's queued entries, in order, into the first batch of its model and empties the
    // queue: each entry's command is applied (then deleted) and its text laid out left or right aligned as
    // the layout state then says. Every code point but 0, tab, newline and space is one quad (six vertices, six
    // 32-bit indices) of its glyph cell, coloured by the layout colour; tab and space only move the pen. Left
    // aligned, glyphs go rightwards from the pen and a newline takes the pen back to the line start x, one line
    // down. Right aligned, each non-empty line of the text ends at the pen and grows leftwards, and every line
    // (the last included) is followed by the line start x one line down. Each frame starts white, left aligned, at
    // the top-left corner (-1, 1). The buffers grow to the frame's quads and are kept; indices beyond the frame's
    // quads are 0. The atlas is made from the image file at the first call that has one and bound to the batch's
    // sampler 0 (untextured without image). Text is UTF-8 (see glyphOf). A model without batch, technique or
    // geometry (or no model) is left as it is, entries included.
    // With `spent`, the consumed entries move there, commands and all, instead of being destroyed, for the
    // queue to fill again: text queued every frame then takes nothing from the heap.
    void buildText(QxModel* model, std::list<QxOverlayTextEntry>& entries,
                   std::list<QxOverlayTextEntry>* spent = nullptr);

    // Cells past the 256 of the archive, for code points the source draws: 16 x 16 cells below the atlas,
    // made the first time text needs one (never for Latin-1 text). When they are used up, further code
    // points draw mscReplacementGlyph.
    static constexpr int mscNbExtraGlyphs = 256;
    // The pixel size the extra glyphs are drawn at: the size of the engine's font (tools/overlay-font).
    static constexpr int mscExtraPixelSize = 13;

    // Not owned; null for none, the default. The owner clears it before the source goes away. Glyphs
    // already drawn stay.
    void setGlyphSource(QxOverlayGlyphSource* source) { mGlyphSource = source; }

    // The cell that draws a code point: text is UTF-8 and the first 256 cells are its first 256 code
    // points (Latin-1); another code point has an extra cell once the glyph source has drawn it, or is
    // mscReplacementGlyph. Asks the source for a code point it has not drawn (a code point it has no
    // glyph for is asked again next time: the source's font may come later).
    int glyphOf(uint32_t codePoint);
    // Extra cells drawn so far.
    int getExtraGlyphCount() const { return static_cast<int>(mExtraWidths.size()); }
    // The advance of a line of UTF-8 text, newlines ignored, in normalised device units at the current
    // scale x.
    float measureLine(const std::string& text);
    // The line broken into lines no wider than `maxWidth` (normalised device units): at spaces, which the
    // breaks drop, and between characters within a word wider than a line. Newlines are ignored. A line
    // holds one character at least, so a narrow width never loses text.
    std::vector<std::string> wrapLine(const std::string& text, float maxWidth);
    // The same into `lines`, whose strings are reused: for a line wrapped every frame.
    void wrapLine(const std::string& text, float maxWidth, std::vector<std::string>& lines);

    // Layout width = advance width x scale x; one line is line height / 16 high. Set from the viewport:
    // the viewer gives 512 / width and 512 / height in pixels.
    float getScaleX() const { return mScaleX; }
    void setScaleX(float scale) { mScaleX = scale; }
    float getLineHeight() const { return mLineHeight; }
    void setLineHeight(float lineHeight) { mLineHeight = lineHeight; }

private:
    void layoutLeftAligned(QxTextLayoutState& state, const std::string& text);
    void layoutRightAligned(QxTextLayoutState& state, const std::string& text);
    // The quad of the cell (below 256 + getExtraGlyphCount()) with its top-left corner at (x, y).
    void writeGlyph(QxTextLayoutState& state, int glyph, float x, float y) const;
    void bindTexture(QxRenderingTechniqueInstance* instance);
    // Advance width of any cell, in texture-width units.
    float advanceOf(int glyph) const;
    // A new atlas of the archive's image over the extra cells, when cells were added since the last.
    void rebuildExtendedAtlas();

    QxRefPtr<QxGraphicsTexture> mTexture;
    QxRefPtr<QxByteArray> mTextureFile;
    float mGlyphCoords[mscNbGlyphs][mscNbCorners][2] = {};
    float mGlyphWidths[mscNbGlyphs] = {};
    float mScaleX = 1.0f;
    // The line being wrapped, kept for its capacity.
    std::string mWrapLine;
    // The text's vertex format, made once.
    QxRefPtr<QxVertexFormat> mTextFormat;
    float mLineHeight = 1.0f;

    QxOverlayGlyphSource* mGlyphSource = nullptr;
    // Code point -> extra cell (index from 0); the widths of the extra cells in texture-width units.
    std::unordered_map<uint32_t, int> mExtraGlyphs;
    std::vector<float> mExtraWidths;
    // The extra cells' coverage, 256 x 256 bytes, rows from the top; empty before the first.
    std::vector<unsigned char> mExtraCoverage;
    // The archive's atlas decoded (RGBA rows from the bottom), kept once extra cells exist.
    std::vector<unsigned char> mBasePixels;
    // Whether mTexture lacks extra cells that were drawn.
    bool mExtraChanged = false;
    // Whether the atlas is the extended one: the archive's cells then lie in its upper half.
    bool mExtended = false;
};
