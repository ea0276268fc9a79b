// The text overlay and the overlay font's layout: glyph quads read back from the overlay's buffers, in pixels
// of a 512 x 512 viewport (a line 16 pixels high, a glyph of width 1/32 8 pixels wide), and the engine's
// built-in font.
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "classes/QxClassType.h"
#include "objects/QxVisual.h"
#include "overlays/QxTextOverlay.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "text/QxOverlayFont.h"
#include "text/QxOverlayGlyphSource.h"
#include "text/QxTextStyleCommand.h"
#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float scViewport = 512.0f;

// Glyph c: corner 0 at u = c / 256, width 1/32 (8 pixels), "W" twice as wide.
QxRefPtr<QxOverlayFont> testFont()
{
    QxRefPtr<QxOverlayFont> font(new QxOverlayFont());
    for (int c = 0; c < QxOverlayFont::mscNbGlyphs; ++c) {
        const float u = static_cast<float>(c) / 256.0f;
        font->setGlyphCoord(c, 0, u, 1.0f);
        font->setGlyphCoord(c, 1, u, 0.5f);
        font->setGlyphCoord(c, 2, u + 0.002f, 1.0f);
        font->setGlyphCoord(c, 3, u + 0.002f, 0.5f);
        font->setGlyphWidth(c, c == 'W' ? 1.0f / 16.0f : 1.0f / 32.0f);
    }
    font->setLineHeight(512.0f / scViewport);
    font->setScaleX(512.0f / scViewport);
    return font;
}

// The built-in GL ES 2 techniques, read as the viewer reads them.
class Techniques
{
public:
    Techniques()
    {
        mAccess.setRegistry(&mRegistry);
        mConstants.registerEngineConstants();
        EXPECT_TRUE(mLibrary.loadFile("internal://techniques.ogles2.xml", &mAccess, nullptr, &mConstants));
    }
    QxRenderingTechniqueLibrary* get() { return &mLibrary; }

private:
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mAccess;
    QxShaderConstantTable mConstants;
    QxRenderingTechniqueLibrary mLibrary;
};

QxGeometry* geometryOf(QxTextOverlay& overlay)
{
    return overlay.getModel()->getRenderBatches().front()->getGeometry();
}

std::vector<uint32_t> indicesOf(QxTextOverlay& overlay)
{
    const QxIndexBuffer* indices = geometryOf(overlay)->getIndexBuffer();
    EXPECT_EQ(indices->getElementSize(), 4);
    std::vector<uint32_t> out(static_cast<size_t>(indices->getNbIndices()));
    std::memcpy(out.data(), indices->getData()->getData(), out.size() * sizeof(uint32_t));
    return out;
}

// The quads the last build drew, in drawing order: "c@x,y" with the top-left corner in pixels from the
// viewport's top-left, the glyph found from its texture coordinate, and "#rrggbbaa" when not opaque white.
// A quad whose indices, corners or size are not a glyph quad's is reported as "bad".
std::string quads(QxTextOverlay& overlay)
{
    QxGeometry* geometry = geometryOf(overlay);
    QxVertexCursor cursor(geometry->getVertexBuffer());
    const std::vector<uint32_t> indices = indicesOf(overlay);
    std::string out;
    for (size_t q = 0; q + 6 <= indices.size() && indices[q + 1] != 0; q += 6) {
        float p[6][3], t[6][2];
        for (size_t i = 0; i < 6; ++i) {
            const size_t vertex = indices[q + i];
            std::memcpy(p[i], cursor.mPosition + vertex * size_t(cursor.mStride), sizeof p[i]);
            std::memcpy(t[i], cursor.mTexCoord[0] + vertex * size_t(cursor.mStride), sizeof t[i]);
        }
        const unsigned char* colour = cursor.mColorPtr + indices[q] * size_t(cursor.mStride);
        const float left = (p[0][0] + 1.0f) * scViewport / 2, top = (1.0f - p[0][1]) * scViewport / 2;
        const float height = (p[0][1] - p[1][1]) * scViewport / 2;
        const bool shaped = indices[q] == q && p[1][0] == p[0][0] && p[2][1] == p[0][1] && p[3][0] == p[2][0] &&
                            p[4][1] == p[1][1] && p[5][0] == p[2][0] && p[5][1] == p[1][1] && height == 16.0f;
        const int glyph = static_cast<int>(std::lround(t[0][0] * 256.0f));
        char text[64];
        if (!shaped)
            std::snprintf(text, sizeof text, "bad");
        else if (glyph >= 32 && glyph < 127)
            std::snprintf(text, sizeof text, "%c@%g,%g", glyph, left, top);
        else
            std::snprintf(text, sizeof text, "%d@%g,%g", glyph, left, top);
        out += (out.empty() ? "" : " ") + std::string(text);
        if (std::memcmp(colour, "\xff\xff\xff\xff", 4) != 0) {
            std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", colour[0], colour[1], colour[2], colour[3]);
            out += text;
        }
    }
    return out;
}

// Command of a case: a position in pixels (x, y from the top-left), an alignment, a colour.
struct Style
{
    bool mPlaced = false;
    float mX = 0, mY = 0;
    int mAligned = -1;
    bool mRed = false;
};

std::unique_ptr<QxTextCommand> command(const Style& style)
{
    if (!style.mPlaced && style.mAligned < 0 && !style.mRed)
        return nullptr;
    auto command = std::make_unique<QxTextStyleCommand>();
    if (style.mPlaced)
        command->setPosition(style.mX * 2 / scViewport - 1, 1 - style.mY * 2 / scViewport);
    if (style.mAligned >= 0)
        command->setLeftAligned(style.mAligned == 1);
    if (style.mRed)
        command->setColor(1.0f, 0.0f, 0.0f, 0.5f);
    return command;
}

struct TextCase
{
    const char* mName;
    std::vector<std::pair<Style, std::string>> mEntries;
    const char* mExpected;
};

const Style scPlain;
const Style scRightAt256{true, 256, 100, 0, false};
const Style scRightHere{false, 0, 0, 0, false};
const Style scLeftHere{false, 0, 0, 1, false};
const Style scRed{false, 0, 0, -1, true};

} // namespace

TEST(TextOverlay, LaysEntriesOutLeftOrRightAlignedWithTheirCommands)
{
    const std::vector<TextCase> cases = {
        {"empty text", {{scPlain, ""}}, ""},
        {"left aligned, the pen goes on from entry to entry",
         {{scPlain, "ab"}, {scPlain, "Wc"}},
         "a@0,0 b@8,0 W@16,0 c@32,0"},
        {"a newline takes the pen back to the line start, one line down",
         {{scPlain, "ab\ncd"}},
         "a@0,0 b@8,0 c@0,16 d@8,16"},
        {"left aligned, two newlines leave an empty line", {{scPlain, "a\n\nb"}}, "a@0,0 b@0,32"},
        {"right aligned: each line ends at the pen, later lines at the line start",
         {{scRightAt256, "ab\ncd"}},
         "b@248,100 a@240,100 d@248,116 c@240,116"},
        {"right aligned, empty lines are dropped and the pen ends one line down",
         {{scRightAt256, "\na\n\nb\n"}, {scLeftHere, "c"}},
         "a@248,100 b@248,116 c@256,132"},
        {"a right-aligned entry ends where the previous one left the pen",
         {{scPlain, "ab"}, {scRightHere, "cd"}},
         "a@0,0 b@8,0 d@8,0 c@0,0"},
        {"the colour of a command stays for the following entries",
         {{scPlain, "a"}, {scRed, "b"}, {scPlain, "c"}},
         "a@0,0 b@8,0#ff00007f c@16,0#ff00007f"},
        {"bytes outside the font: 0 is skipped, tab and space only move the pen",
         {{scPlain, std::string("a\tb c\0d", 7)}},
         "a@0,0 b@16,0 c@32,0 d@40,0"},
        {"UTF-8: a code point below 256 is its Latin-1 cell; control codes are glyphs",
         {{scPlain, "\xc3\x88\x01\xc2\xa9"}},
         "200@0,0 1@8,0 169@16,0"},
        {"a code point the cells lack, or a byte that is not UTF-8, is one replacement glyph, never its bytes",
         {{scPlain, "\xd0\x96\xc8z\xe2\x82\xac\xf0\x9f\x8f\xa2"}},
         "26@0,0 26@8,0 z@16,0 26@24,0 26@32,0"},
        {"right aligned, a line of code points from its last",
         {{scRightAt256, "\xc2\xa9\xd0\x96"
                         "a"}},
         "a@248,100 26@240,100 169@232,100"},
    };
    Techniques techniques;
    QxRefPtr<QxOverlayFont> font = testFont();
    for (const TextCase& c : cases) {
        QxRefPtr<QxTextOverlay> overlay(new QxTextOverlay(font.get(), techniques.get(), nullptr, nullptr));
        for (const auto& [style, text] : c.mEntries)
            overlay->addText(text, command(style));
        font->buildText(overlay->getModel(), overlay->getEntries());
        EXPECT_EQ(quads(*overlay), c.mExpected) << c.mName;
        EXPECT_TRUE(overlay->getEntries().empty()) << c.mName;
    }
}

TEST(TextOverlay, EachFrameStartsAfreshAndKeepsTheLargerBuffersWithTheirSpareIndicesZero)
{
    Techniques techniques;
    QxRefPtr<QxOverlayFont> font = testFont();
    QxRefPtr<QxTextOverlay> overlay(new QxTextOverlay(font.get(), techniques.get(), nullptr, nullptr));
    overlay->addText("abc", command(scRed));
    overlay->addText("d", command(scRightAt256));
    font->buildText(overlay->getModel(), overlay->getEntries());
    const QxIndexBuffer* indices = geometryOf(*overlay)->getIndexBuffer();
    const QxVertexBuffer* vertices = geometryOf(*overlay)->getVertexBuffer();
    ASSERT_EQ(indices->getNbIndices(), 24);

    overlay->addText("e");
    font->buildText(overlay->getModel(), overlay->getEntries());
    EXPECT_EQ(quads(*overlay), "e@0,0");
    EXPECT_EQ(geometryOf(*overlay)->getIndexBuffer(), indices);
    EXPECT_EQ(geometryOf(*overlay)->getVertexBuffer(), vertices);
    const std::vector<uint32_t> all = indicesOf(*overlay);
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + 6, all.end()), std::vector<uint32_t>(18, 0u));

    // No entry at all: nothing drawn, the overlay keeps its buffers.
    font->buildText(overlay->getModel(), overlay->getEntries());
    EXPECT_EQ(indicesOf(*overlay), std::vector<uint32_t>(24, 0u));
}

// Six vertices a glyph: past 10,922 glyphs a frame has more vertices than 16-bit indices reach.
TEST(TextOverlay, AFrameOfMoreGlyphsThanSixteenBitIndicesReachDrawsEveryGlyph)
{
    Techniques techniques;
    QxRefPtr<QxOverlayFont> font = testFont();
    QxRefPtr<QxTextOverlay> overlay(new QxTextOverlay(font.get(), techniques.get(), nullptr, nullptr));
    const int glyphs = 12000;
    for (int line = 0; line < glyphs / 60; ++line)
        overlay->addText(std::string(60, 'x') + "\n");
    font->buildText(overlay->getModel(), overlay->getEntries());
    const std::vector<uint32_t> indices = indicesOf(*overlay);
    ASSERT_EQ(indices.size(), size_t(glyphs) * 6);
    size_t wrong = 0;
    for (size_t i = 0; i < indices.size(); ++i)
        wrong += indices[i] != i ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
    EXPECT_GE(geometryOf(*overlay)->getVertexBuffer()->getNbVertices(), glyphs * 6);
}

TEST(TextOverlay, IsAnOverlayVisualDrawnWithoutCullingWhoseCloneIsAPlainVisual)
{
    Techniques techniques;
    QxRefPtr<QxOverlayFont> font = testFont();
    QxRenderBinRegistry bins;
    bins.addBin("scene", new QxUnsortedRenderBin());
    bins.addBin("overlay", new QxUnsortedRenderBin());
    QxSpatialTagMap tags;
    QxRefPtr<QxTextOverlay> overlay(new QxTextOverlay(font.get(), techniques.get(), &bins, &tags));
    ASSERT_TRUE(overlay->getRenderContext());
    EXPECT_EQ(overlay->getRenderContext()->getRenderBin(), bins.getBin("overlay"));
    const QxSpatialContext* cull = overlay->getContext(tags.findTag("cull"));
    ASSERT_TRUE(cull && cull->asIntContext());
    EXPECT_EQ(cull->asIntContext()->getValue(), eCullAlways);
    EXPECT_EQ(overlay->getType(), QxVisual().getType());

    QxRefPtr<QxSpatial> copy(overlay->clone());
    ASSERT_TRUE(copy && copy->asVisual());
    EXPECT_EQ(dynamic_cast<QxTextOverlay*>(copy.get()), nullptr);

    // Without a batch the entries wait.
    overlay->getModel()->getRenderBatches().clear();
    overlay->addText("kept");
    font->buildText(overlay->getModel(), overlay->getEntries());
    EXPECT_EQ(overlay->getEntries().size(), 1u);
}

// The engine's own font: a binary archive of one overlay font whose atlas decodes to 256 x 256 pixels, one
// 16-pixel cell per code point below 256, with glyphs where Latin-1 has characters and empty cells for
// control codes but SUB, which holds the replacement character.
TEST(TextOverlay, TheBuiltInFontHas256CellsOfItsAtlas)
{
    QxSpatialTagMap tags;
    QxArchiveManager archives(&tags, nullptr, 2);
    archives.createResourceAccessRegistry();
    QxRefPtr<QxObject> loaded = archives.loadFile("internal://LucidaMono.qxf", "bin");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->getType()->isKindOf("QxOverlayFont"));
    auto* font = static_cast<QxOverlayFont*>(loaded.get());
    ASSERT_TRUE(font->getTextureFile());
    QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer(
        font->getTextureFile()->getData(), unsigned(font->getTextureFile()->getNbElements()), false, false));
    QxRefPtr<QxTexture2D> atlas(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
    ASSERT_TRUE(atlas->loadImage(bytes.get()));
    ASSERT_EQ(atlas->getLevelWidth(0), 256);
    ASSERT_EQ(atlas->getLevelHeight(0), 256);
    ASSERT_EQ(atlas->getFormat(), QxGraphicsTexture::eRGBA8888);

    // The alpha covered by a glyph's cell (its advance wide, 16 rows), from its texture coordinates.
    auto coverage = [&](int glyph) {
        const int left = int(std::lround(font->getGlyphU(glyph, 0) * 256));
        const int right = int(std::lround(font->getGlyphU(glyph, 2) * 256));
        const int bottom = int(std::lround(font->getGlyphV(glyph, 1) * 256));
        const int top = int(std::lround(font->getGlyphV(glyph, 0) * 256));
        long sum = 0;
        for (int y = bottom; y < top; ++y)
            for (int x = left; x < right; ++x)
                sum += atlas->getLevelData(0)[(y * 256 + x) * 4 + 3];
        return sum;
    };
    int cells = 0;
    for (int c = 0; c < QxOverlayFont::mscNbGlyphs; ++c) {
        const float width = font->getGlyphWidth(c);
        // One monospace advance, a cell of 16 rows.
        EXPECT_EQ(width, font->getGlyphWidth('M')) << c;
        EXPECT_EQ(font->getGlyphU(c, 2) - font->getGlyphU(c, 0), width) << c;
        EXPECT_EQ(font->getGlyphV(c, 0) - font->getGlyphV(c, 1), 16.0f / 256.0f) << c;
        const bool printable = (c > 32 && c < 127) || c > 160;
        if (printable && c != 0xad) {
            EXPECT_GT(coverage(c), 0) << c;
        }
        // SUB holds the replacement character.
        if (c == QxOverlayFont::mscReplacementGlyph) {
            EXPECT_GT(coverage(c), 0) << c;
        } else if (c < 32 || (c >= 127 && c < 160)) {
            EXPECT_EQ(coverage(c), 0) << c;
        }
        ++cells;
    }
    EXPECT_EQ(cells, 256);
    EXPECT_GT(font->getGlyphWidth('M') * 256, 6.0f);
    EXPECT_EQ(coverage(' '), 0);
}

namespace {

// Draws a full cell for the code points it knows, each as wide as its table says, and counts the requests.
class FakeGlyphSource : public QxOverlayGlyphSource
{
public:
    bool rasteriseGlyph(std::uint32_t codePoint, int pixelSize, int cellSize, unsigned char* cell,
                        int& advance) override
    {
        ++mRequests;
        EXPECT_EQ(pixelSize, QxOverlayFont::mscExtraPixelSize);
        if (codePoint < 0x400 || codePoint >= 0x600)
            return false;
        std::fill(cell, cell + cellSize * cellSize, 255);
        advance = codePoint == 0x416 ? 12 : 40;
        return true;
    }
    int mRequests = 0;
};

} // namespace

// Code points past Latin-1 come from the glyph source, each drawn once into an extra cell of an atlas that
// grows below the archive's: the archive's cells move into its upper half, the extra ones fill its lower
// half from the top-left. What the source lacks, and what comes after the extra cells are used up, is the
// replacement glyph, asked for again the next time.
TEST(TextOverlay, CodePointsPastLatin1AreDrawnOnceFromTheGlyphSource)
{
    QxSpatialTagMap tags;
    QxArchiveManager archives(&tags, nullptr, 2);
    archives.createResourceAccessRegistry();
    QxRefPtr<QxObject> loaded = archives.loadFile("internal://LucidaMono.qxf", "bin");
    ASSERT_TRUE(loaded && loaded->getType()->isKindOf("QxOverlayFont"));
    auto* font = static_cast<QxOverlayFont*>(loaded.get());
    font->setLineHeight(512.0f / scViewport);
    font->setScaleX(512.0f / scViewport);
    Techniques techniques;
    FakeGlyphSource source;

    // Without a source: the replacement glyph, the atlas as the archive has it.
    EXPECT_EQ(font->glyphOf(0x416), QxOverlayFont::mscReplacementGlyph);
    font->setGlyphSource(&source);
    QxRefPtr<QxTextOverlay> overlay(new QxTextOverlay(font, techniques.get(), nullptr, nullptr));
    // "Ж", "a", "Ж" again, "Я", an ideograph the source lacks.
    overlay->addText("\xD0\x96"
                     "a\xD0\x96\xD0\xAF\xE4\xB8\x80",
                     nullptr);
    font->buildText(overlay->getModel(), overlay->getEntries());
    EXPECT_EQ(font->getExtraGlyphCount(), 2);
    EXPECT_EQ(font->glyphOf(0x416), QxOverlayFont::mscNbGlyphs);
    EXPECT_EQ(font->glyphOf(0x42F), QxOverlayFont::mscNbGlyphs + 1);
    const int requests = source.mRequests;
    EXPECT_EQ(font->glyphOf(0x4E00), QxOverlayFont::mscReplacementGlyph);
    EXPECT_EQ(source.mRequests, requests + 1);

    QxGeometry* geometry = overlay->getModel()->getRenderBatches().front()->getGeometry();
    QxVertexCursor cursor(geometry->getVertexBuffer());
    auto corner = [&](int quad, int vertex, int axis) {
        float values[2];
        std::memcpy(values, cursor.mTexCoord[0] + size_t(quad * 6 + vertex) * cursor.mStride, sizeof values);
        return values[axis];
    };
    auto left = [&](int quad) {
        float position[3];
        std::memcpy(position, cursor.mPosition + size_t(quad * 6) * cursor.mStride, sizeof position);
        return (position[0] + 1.0f) / 2.0f * scViewport;
    };
    // "Ж" in the first extra cell: the top-left of the lower half, 12 pixels of 256 wide, 16 of 512 high.
    EXPECT_FLOAT_EQ(corner(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(corner(0, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(corner(0, 5, 0), 12.0f / 256.0f);
    EXPECT_FLOAT_EQ(corner(0, 5, 1), 0.5f - 16.0f / 512.0f);
    // "a" from its archive cell, moved into the upper half.
    EXPECT_FLOAT_EQ(corner(1, 0, 1), 0.5f + 0.5f * font->getGlyphV('a', 0));
    EXPECT_FLOAT_EQ(corner(1, 0, 0), font->getGlyphU('a', 0));
    // The pen moves by each glyph's own advance; an advance wider than a cell is a cell.
    EXPECT_NEAR(left(1) - left(0), 12.0f, 1e-3f);
    EXPECT_NEAR(left(3) - left(2), 12.0f, 1e-3f);
    EXPECT_NEAR(left(4) - left(3), 16.0f, 1e-3f);
    EXPECT_FLOAT_EQ(corner(3, 0, 0), 16.0f / 256.0f);
    // The atlas drawn is the extended one: the archive's above, white cells below.
    QxTexture2D* atlas = static_cast<QxTexture2D*>(font->getTexture());
    ASSERT_TRUE(atlas && atlas->getLevelData(0));
    EXPECT_EQ(atlas->getLevelWidth(0), 256);
    EXPECT_EQ(atlas->getLevelHeight(0), 512);
    // Stored bottom row first: the extra cells' top row is row 255.
    EXPECT_EQ(atlas->getLevelData(0)[(255 * 256 + 0) * 4 + 3], 255);
    EXPECT_EQ(atlas->getLevelData(0)[(255 * 256 + 40) * 4 + 3], 0);

    // When the extra cells are used up, further code points are the replacement glyph.
    for (std::uint32_t code = 0x400; font->getExtraGlyphCount() < QxOverlayFont::mscNbExtraGlyphs; ++code)
        font->glyphOf(code);
    EXPECT_EQ(font->glyphOf(0x5FF), QxOverlayFont::mscReplacementGlyph);
    EXPECT_EQ(font->glyphOf(0x416), QxOverlayFont::mscNbGlyphs);
    font->setGlyphSource(nullptr);
}
