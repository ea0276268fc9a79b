#include "application/TextTestSupport.h"

#include "bounds/QxBoundingBox.h"
#include "foundation/QxStringToolbox.h"
#include "text/QxTextLayout.h"
#include "textures/QxTexture2D.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using TextTestSupport::TextEngine;

namespace {

const std::string mscEllipsis = "\xE2\x80\xA6";

// A glyph as FreeType renders it on its own (anti-aliased bitmap, no hinting) at the labels' size: the
// reference for the engine's measuring and rasterising.
struct ReferenceGlyph
{
    int mLeft = 0;
    int mTop = 0;
    int mWidth = 0;
    int mRows = 0;
    std::vector<unsigned char> mCoverage;
    // The columns of the first and one past the last column with ink, relative to the origin.
    int inkLeft() const
    {
        for (int x = 0; x < mWidth; ++x)
            for (int y = 0; y < mRows; ++y)
                if (mCoverage[size_t(y * mWidth + x)])
                    return mLeft + x;
        return mLeft;
    }
    // The highest row with ink, as a row number above the baseline (the row from y to y + 1).
    int inkTop() const
    {
        for (int y = 0; y < mRows; ++y)
            for (int x = 0; x < mWidth; ++x)
                if (mCoverage[size_t(y * mWidth + x)])
                    return mTop - 1 - y;
        return mTop - 1;
    }
    int inkRight() const
    {
        for (int x = mWidth - 1; x >= 0; --x)
            for (int y = 0; y < mRows; ++y)
                if (mCoverage[size_t(y * mWidth + x)])
                    return mLeft + x + 1;
        return mLeft;
    }
};

ReferenceGlyph referenceGlyph(unsigned glyphId, unsigned dpi)
{
    ReferenceGlyph glyph;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, TextTestSupport::systemFont().c_str(), 0, &face), 0);
    EXPECT_EQ(FT_Set_Char_Size(face, 0, 20 * 64, dpi, dpi), 0);
    EXPECT_EQ(FT_Load_Glyph(face, glyphId, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.mLeft = face->glyph->bitmap_left;
    glyph.mTop = face->glyph->bitmap_top;
    glyph.mWidth = int(bitmap.width);
    glyph.mRows = int(bitmap.rows);
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x)
            glyph.mCoverage.push_back(bitmap.buffer[y * unsigned(bitmap.pitch) + x]);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyph;
}

std::vector<unsigned> glyphIds(const QxTextLayout& layout)
{
    std::vector<unsigned> ids;
    for (unsigned i = 0; i < layout.getGlyphCount(); ++i)
        ids.push_back(layout.getGlyphId(i));
    return ids;
}

QxRefPtr<QxTexture2D> rendered(QxTextLabelManager& labels, const std::string& text, bool outline)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
    EXPECT_TRUE(labels.renderText(text, outline, texture.get())) << text;
    return texture;
}

// Pixel (x, y) of a texture, rows from the top of the text.
const unsigned char* pixel(QxTexture2D& texture, int x, int y)
{
    const int bpp = texture.getFormat() == QxGraphicsTexture::eRGBA8888 ? 4 : 1;
    return texture.getLevelData(0) + (y * texture.getLevelWidth(0) + x) * bpp;
}

} // namespace

// The pen advances by whole pixels (advances rounded up), the ink is measured from the spans FreeType
// renders, and the right margin is the resolution / 24: 4 pixels at 96 dpi, 8 at 192.
TEST(TextLayout, MeasuresInkAndPenWithTheMarginOfTheResolution)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    ASSERT_TRUE(labels.isFontLoaded());
    ASSERT_EQ(labels.getResolution(), 96u);

    // The line: ascender 25 and descender 7 pixels at 96 dpi.
    const QxRefPtr<QxTextLayout> empty = labels.layoutText("", false);
    EXPECT_TRUE(empty->hasShaping());
    EXPECT_EQ(empty->getGlyphCount(), 0u);
    EXPECT_EQ(empty->getLeft(), 0.0f);
    EXPECT_EQ(empty->getRight(), 4.0f);
    EXPECT_EQ(empty->getWidth(), 4);
    EXPECT_EQ(empty->getTextureWidth(), 4u);
    EXPECT_EQ(empty->getLineHeight(), 32);
    EXPECT_EQ(empty->getTextureHeight(), 32u);

    // "A" alone advances 1168 / 64 = 18.25, so the pen ends at 19; kerned before "V" it advances 1059.
    const ReferenceGlyph a = referenceGlyph(36, 96);
    const ReferenceGlyph v = referenceGlyph(57, 96);
    struct Case
    {
        const char* text;
        float left;
        float right;
        float top;
        unsigned textureWidth;
    };
    const Case cases[] = {
        {"A", float(a.inkLeft()), float(std::max(a.inkRight(), 19) + 4), float(a.inkTop()), 32},
        {"AV", float(a.inkLeft()), float(std::max(17 + v.inkRight(), 17 + 19) + 4),
         float(std::max(a.inkTop(), v.inkTop())), 64},
    };
    for (const Case& c : cases) {
        const QxRefPtr<QxTextLayout> layout = labels.layoutText(c.text, false);
        EXPECT_EQ(layout->getLeft(), c.left) << c.text;
        EXPECT_EQ(layout->getRight(), c.right) << c.text;
        EXPECT_EQ(layout->getTop(), c.top) << c.text;
        EXPECT_EQ(layout->getWidth(), int(c.right - c.left)) << c.text;
        EXPECT_EQ(layout->getTextureWidth(), c.textureWidth) << c.text;
    }

    ASSERT_EQ(labels.setResolution(192), QxTextLabelManager::eOk);
    const QxRefPtr<QxTextLayout> wide = labels.layoutText("", false);
    EXPECT_EQ(wide->getRight(), 8.0f);
    EXPECT_EQ(wide->getWidth(), 8);
    const QxRefPtr<QxTextLayout> a192 = labels.layoutText("A", false);
    const ReferenceGlyph large = referenceGlyph(36, 192);
    EXPECT_EQ(a192->getRight(), float(std::max(large.inkRight(), 37) + 8));
}

// Shaping guesses the direction and script: right-to-left text comes out in visual order with Arabic
// joining forms and ligatures, and combining marks are reordered and placed on their base.
TEST(TextLayout, ShapesAsTheShapingLibraryDoes)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    struct Glyph
    {
        unsigned id;
        unsigned cluster;
        int xAdvance;
        int xOffset;
        int yOffset;
        bool operator==(const Glyph&) const = default;
    };
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<Glyph> expected;
    };
    // From `hb-shape --font-funcs=ft --font-size=1707 --utf8-clusters --no-glyph-names DejaVuSans.ttf TEXT`
    // (HarfBuzz 6.0.0): 1707 is the font's scale at 20 points and 96 dpi, in 26.6 units.
    const Case cases[] = {
        {"kerned Latin", "AV", {{36, 0, 1059, 0, 0}, {57, 1, 1168, 0, 0}}},
        {"Hebrew, right to left",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
         {{1332, 6, 1133, 0, 0}, {1324, 4, 465, 0, 0}, {1331, 2, 970, 0, 0}, {1344, 0, 1209, 0, 0}}},
        {"Arabic, joined, with the lam-alef ligature",
         "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
         {{1390, 6, 1057, 0, 0}, {5366, 2, 1019, 0, 0}, {5293, 0, 1430, 0, 0}}},
        {"combining circumflex and dot below",
         "x\xCC\x82\xCC\xA3",
         {{91, 0, 1010, 0, 0}, {724, 0, 0, -75, 1}, {691, 0, 0, -75, 0}}},
        {"the same marks in the other order",
         "x\xCC\xA3\xCC\x82",
         {{91, 0, 1010, 0, 0}, {724, 0, 0, -75, 1}, {691, 0, 0, -75, 0}}},
    };
    for (const Case& c : cases) {
        const QxRefPtr<QxTextLayout> layout = engine.labels().layoutText(c.text, false);
        std::vector<Glyph> glyphs;
        for (unsigned i = 0; i < layout->getGlyphCount(); ++i) {
            EXPECT_EQ(layout->getYAdvance(i), 0) << c.what;
            glyphs.push_back({layout->getGlyphId(i), layout->getCluster(i), layout->getXAdvance(i),
                              layout->getXOffset(i), layout->getYOffset(i)});
        }
        EXPECT_EQ(glyphs, c.expected) << c.what;
        EXPECT_FALSE(layout->isCut()) << c.what;
    }
}

// Labels show text from bundles and hosts: whatever the bytes, invalid sequences are shaped as U+FFFD and
// the whole text is shaped, NUL bytes included.
TEST(TextLayout, ShapesInvalidUtf8AsReplacementCharacters)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    const std::string r = "\xEF\xBF\xBD";
    struct Case
    {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"A\xFF"
         "B",
         "A" + r + "B"},
        {"Gate \xE2\x82", "Gate " + r},
        {"\xC3", r},
        {"\xED\xA0\x80"
         "C",
         r + r + r + "C"},
        {std::string("A\0B", 3), std::string("A\0B", 3)},
    };
    for (const Case& c : cases) {
        const QxRefPtr<QxTextLayout> layout = labels.layoutText(c.text, false);
        const QxRefPtr<QxTextLayout> repaired = labels.layoutText(c.expected, false);
        EXPECT_EQ(layout->getText(), c.text);
        EXPECT_EQ(layout->getShapedText(), c.expected);
        EXPECT_EQ(glyphIds(*layout), glyphIds(*repaired));
        EXPECT_EQ(layout->getWidth(), repaired->getWidth());
        rendered(labels, c.text, true);
    }
    // Nothing after a NUL byte is lost: the last glyph is the "B".
    const QxRefPtr<QxTextLayout> withNul = labels.layoutText(std::string("A\0B", 3), false);
    ASSERT_GE(withNul->getGlyphCount(), 2u);
    EXPECT_EQ(withNul->getGlyphId(withNul->getGlyphCount() - 1), 37u);
}

// No texture side exceeds 2048 pixels: a longer line keeps the whole clusters that fit with "…" after them,
// and a text of very many code points is cut before shaping.
TEST(TextLayout, CutsTextThatWouldNotFitATextureWithAnEllipsis)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    const unsigned ellipsisGlyph = labels.layoutText(mscEllipsis, false)->getGlyphId(0);

    std::string venue;
    for (int i = 0; i < 20; ++i)
        venue += "Terminal 2 Departures, Gate " + std::to_string(i) + ". ";
    std::string hebrew;
    for (int i = 0; i < 80; ++i)
        hebrew += "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ";
    std::string stacked = "a";
    for (int i = 0; i < 3000; ++i)
        stacked += "\xCC\x81";
    struct Case
    {
        const char* what;
        std::string text;
        bool outline;
        bool cut;
    };
    const Case cases[] = {
        {"a short name", "Gate 12", false, false},
        {"a long Latin line", venue, false, true},
        {"outlined", venue, true, true},
        {"a long right-to-left line", hebrew, false, true},
        {"3001 code points, narrow", stacked, false, true},
        {"a megabyte", std::string(1 << 20, 'W'), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QxRefPtr<QxTextLayout> layout = labels.layoutText(c.text, c.outline);
        EXPECT_EQ(layout->isCut(), c.cut);
        EXPECT_LE(layout->getWidth(), 2048);
        EXPECT_LE(layout->getTextureWidth(), 2048u);
        QxRefPtr<QxTexture2D> texture = rendered(labels, c.text, c.outline);
        EXPECT_LE(texture->getLevelWidth(0), 2048);
        if (!c.cut) {
            EXPECT_EQ(layout->getShapedText(), c.text);
            continue;
        }
        const std::string& shaped = layout->getShapedText();
        ASSERT_GE(shaped.size(), mscEllipsis.size());
        const std::string kept = shaped.substr(0, shaped.size() - mscEllipsis.size());
        EXPECT_EQ(shaped.substr(kept.size()), mscEllipsis);
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << "not a prefix";
        EXPECT_LT(kept.size(), c.text.size());
        EXPECT_EQ(QxStringToolbox::repairUtf8(kept), kept) << "cut inside a character";
        // Logical order: the ellipsis ends the line, at the right of left-to-right text and at the left of
        // right-to-left text.
        const unsigned last = layout->getGlyphCount() - 1;
        const bool rightToLeft = c.text == hebrew;
        EXPECT_EQ(layout->getGlyphId(rightToLeft ? 0 : last), ellipsisGlyph);
    }

    // The longest prefix that fits: with one more character the line would be cut again.
    const QxRefPtr<QxTextLayout> line = labels.layoutText(venue, false);
    const std::string kept = line->getShapedText().substr(0, line->getShapedText().size() - mscEllipsis.size());
    EXPECT_FALSE(labels.layoutText(kept + mscEllipsis, false)->isCut());
    EXPECT_TRUE(labels.layoutText(venue.substr(0, kept.size() + 1) + mscEllipsis, false)->isCut());

    // At a resolution where the line is taller than a texture may be, and the ellipsis alone is as wide as
    // one: both sides are bounded, and rasterising clips.
    ASSERT_EQ(labels.setResolution(7000), QxTextLabelManager::eOk);
    const QxRefPtr<QxTextLayout> huge = labels.layoutText("Gate", true);
    EXPECT_GT(huge->getLineHeight(), 2048);
    EXPECT_EQ(huge->getTextureHeight(), 2048u);
    EXPECT_LE(huge->getTextureWidth(), 2048u);
    EXPECT_EQ(huge->getShapedText(), mscEllipsis);
    QxRefPtr<QxTexture2D> texture = rendered(labels, "Gate", true);
    EXPECT_EQ(texture->getLevelHeight(0), 2048);
}

// Plain text is an alpha texture of FreeType's own coverage; outlined text is RGBA with white letters in
// a one-pixel black border, (0, 0, 0, a) outside the letters and white inside them.
TEST(TextLayout, RasterisesPlainCoverageAndOutlinedLettersWithADarkBorder)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();

    // "A" at the top of its texture: the baseline lies an ascender (25 pixels) below the first row, and
    // the pen starts at column 2 (span columns begin one to the left).
    QxRefPtr<QxTexture2D> plain = rendered(labels, "A", false);
    ASSERT_EQ(plain->getFormat(), QxGraphicsTexture::eAlpha8);
    ASSERT_EQ(plain->getLevelWidth(0), 32);
    ASSERT_EQ(plain->getLevelHeight(0), 32);
    const ReferenceGlyph a = referenceGlyph(36, 96);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int gx = x - (1 + a.mLeft);
            const int gy = y - (25 - a.mTop);
            const bool inside = gx >= 0 && gx < a.mWidth && gy >= 0 && gy < a.mRows;
            const unsigned expected = inside ? a.mCoverage[size_t(gy * a.mWidth + gx)] : 0;
            ASSERT_EQ(*pixel(*plain, x, y), expected) << "at " << x << ", " << y;
        }
    }

    // The stem of an outlined "l", across its middle row: transparent, black border, white, black border,
    // transparent; every pixel grey (its colour only ever comes from white coverage over black).
    QxRefPtr<QxTexture2D> outlined = rendered(labels, "l", true);
    ASSERT_EQ(outlined->getFormat(), QxGraphicsTexture::eRGBA8888);
    const int width = outlined->getLevelWidth(0);
    const int height = outlined->getLevelHeight(0);
    int border = 0;
    int white = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixel(*outlined, x, y);
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "coloured pixel at " << x << ", " << y;
            EXPECT_LE(p[0], p[3]) << "more colour than alpha at " << x << ", " << y;
            border += p[0] == 0 && p[3] > 0;
            white += p[0] == 255 && p[3] == 255;
        }
    }
    EXPECT_GT(border, 0);
    EXPECT_GT(white, 0);
    const int middle = 15;
    std::string row;
    for (int x = 0; x < width; ++x) {
        const unsigned char* p = pixel(*outlined, x, middle);
        const char kind = p[3] == 0 ? '.' : p[0] == 0 ? 'b' : p[0] == 255 && p[3] == 255 ? 'W' : 'g';
        if (row.empty() || row.back() != kind)
            row += kind;
    }
    EXPECT_EQ(row.substr(0, 2), ".b") << row;
    EXPECT_NE(row.find('W'), std::string::npos) << row;
    EXPECT_EQ(row.substr(row.size() - 2), "b.") << row;

    // Glyphs reaching far above the line (stacked marks) and below it are clipped to the texture.
    std::string stacked = "Q";
    for (int i = 0; i < 40; ++i)
        stacked += i % 2 ? "\xCC\x81" : "\xCC\xA3";
    for (bool outline : {false, true}) {
        QxRefPtr<QxTexture2D> clipped = rendered(labels, stacked, outline);
        EXPECT_EQ(clipped->getLevelHeight(0), 32);
    }
}

TEST(TextLayout, MeasuresTextInUnitsOfTwentyPixels)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    const QxRefPtr<QxTextLayout> layout = labels.layoutText("Gate 12", false);
    const QxBoundingBox box = labels.measureText("Gate 12", false);
    EXPECT_FLOAT_EQ(box.getMin()[0], 0.0f);
    EXPECT_FLOAT_EQ(box.getMin()[1], 0.0f);
    EXPECT_FLOAT_EQ(box.getMax()[0], float(layout->getWidth()) / 20.0f);
    EXPECT_FLOAT_EQ(box.getMax()[1], 32.0f / 20.0f);
    EXPECT_FLOAT_EQ(box.getMax()[2], 0.0f);

    labels.unloadFont();
    EXPECT_FALSE(labels.measureText("Gate 12", false).isValid());
    EXPECT_FALSE(labels.layoutText("Gate 12", false)->hasShaping());
    QxRefPtr<QxTexture2D> nothing(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
    EXPECT_FALSE(labels.renderText("Gate 12", false, nothing.get()));
    EXPECT_FALSE(nothing->hasPixels());
}
