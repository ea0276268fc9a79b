/*
 * Saves an overlay font to an archive and restores it. The order of values is the format: an
 * optional image object, then u and v for the four corners of each of the 256 glyphs, then 256
 * widths. The reader fetches the numbers by position and not by name, so the loops of both
 * functions have to change together.
 */
#include "bytearrays/QxByteArray.h"
#include "renderer/QxRendererSerializers.h"
#include "serializers/QxArchiveReadContext.h"
#include "text/QxOverlayFont.h"
#include "textures/QxGraphicsTexture.h"

namespace {

// The glyph counts are fixed and not stored; the two scales follow the viewport and are not archived.
void writeFont(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& font = static_cast<QxOverlayFont&>(object);
    // The encoded file wins when the font has both, and the texture is then not written. With
    // neither, the node begins with a coordinate, which readFont tells apart from an image.
    if (font.getTextureFile())
        node.addObject("textureFile", font.getTextureFile(), context);
    else if (font.getTexture())
        node.addObject("texture", font.getTexture(), context);
    // Corner c of glyph g has its u at number 8g + 2c, counted from 0 after the image, and its v
    // right behind. The 2048 coordinates end before the first width, so the width of glyph g is
    // number 2048 + g.
    for (int glyph = 0; glyph < QxOverlayFont::mscNbGlyphs; ++glyph) {
        for (int corner = 0; corner < QxOverlayFont::mscNbCorners; ++corner) {
            node.addValue("coordx", font.getGlyphU(glyph, corner));
            node.addValue("coordy", font.getGlyphV(glyph, corner));
        }
    }
    for (int glyph = 0; glyph < QxOverlayFont::mscNbGlyphs; ++glyph)
        node.addValue("width", font.getGlyphWidth(glyph));
}

// Never fails: a value of another type leaves its coordinate or width as it was but takes its place.
bool readFont(QxObject& object, QxArchiveReadContext& context)
{
    auto& font = static_cast<QxOverlayFont&>(object);
    const QxArchiveNode* node = context.getCurrentNode();
    const QxArchiveObjectNode* objectNode = node ? node->asObjectNode() : nullptr;
    const QxArchiveNode* first = objectNode ? objectNode->getChild(0) : nullptr;
    // Looks at the first child before reading anything: without an image it is already the first
    // coordinate and must be left for the loop below. The type of the object decides where it
    // goes; an object of another kind is read past and dropped.
    if (first && first->isObject()) {
        QxRefPtr<QxObject> image = context.readObject("textureFile", true);
        if (isKindOf(image.get(), "QxByteArray"))
            font.setTextureFile(static_cast<QxByteArray*>(image.get()));
        else if (isKindOf(image.get(), "QxGraphicsTexture"))
            font.setTexture(static_cast<QxGraphicsTexture*>(image.get()));
    }
    for (int glyph = 0; glyph < QxOverlayFont::mscNbGlyphs; ++glyph) {
        for (int corner = 0; corner < QxOverlayFont::mscNbCorners; ++corner) {
            float u = font.getGlyphU(glyph, corner);
            float v = font.getGlyphV(glyph, corner);
            context.readValue(u);
            context.readValue(v);
            font.setGlyphCoord(glyph, corner, u, v);
        }
    }
    for (int glyph = 0; glyph < QxOverlayFont::mscNbGlyphs; ++glyph) {
        float width = font.getGlyphWidth(glyph);
        context.readValue(width);
        font.setGlyphWidth(glyph, width);
    }
    return true;
}

} // namespace

namespace QxRendererSerializers {
const QxPropertySerializer::Layout mscOverlayFont{"QxOverlayFont", 1, &writeFont, &readFont};
} // namespace QxRendererSerializers
