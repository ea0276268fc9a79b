/*
 * Stores a font's atlas image and glyph corners. Texture and encoded file are independent
 * references: setting one leaves the other unchanged.
 */
#include "Renderer/QxOverlayFont.h"

#include "Renderer/QxGraphicsTexture.h"
#include "archive/QxByteArray.h"

QxOverlayFont::QxOverlayFont() = default;

QxOverlayFont::~QxOverlayFont() = default;

void QxOverlayFont::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}

void QxOverlayFont::setTextureFile(QxByteArray* file)
{
    mTextureFile = file;
}

void QxOverlayFont::setGlyphCoord(int glyph, int corner, float u, float v)
{
    mGlyphCoords[glyph][corner][0] = u;
    mGlyphCoords[glyph][corner][1] = v;
}
