#pragma once

#include "archive/QxObject.h"

class QxByteArray;
class QxGraphicsTexture;

// The engine's bitmap font for screen text: an atlas of 256 glyph cells, one per byte value, with the
// texture coordinates of each cell's corners and each glyph's advance width. The atlas comes as an encoded
// image file (PNG or JPEG bytes, one per array element) or as a texture.
class QxOverlayFont : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxOverlayFont)

public:
    static constexpr int mscNbGlyphs = 256;
    // Corner order: top-left, bottom-left, top-right, bottom-right.
    static constexpr int mscNbCorners = 4;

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

    // Layout width = advance width x scale x; one line is line height / 16 high. Set from the viewport.
    float getScaleX() const { return mScaleX; }
    void setScaleX(float scale) { mScaleX = scale; }
    float getLineHeight() const { return mLineHeight; }
    void setLineHeight(float lineHeight) { mLineHeight = lineHeight; }

private:
    QxRefPtr<QxGraphicsTexture> mTexture;
    QxRefPtr<QxByteArray> mTextureFile;
    float mGlyphCoords[mscNbGlyphs][mscNbCorners][2] = {};
    float mGlyphWidths[mscNbGlyphs] = {};
    float mScaleX = 1.0f;
    float mLineHeight = 1.0f;
};
