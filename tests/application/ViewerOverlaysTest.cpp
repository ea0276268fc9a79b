// What the viewer draws over the scene from its configuration: the text overlay with the engine's font,
// the logo, and the dataset's notice line queued after each drawn frame.
#include "support/TestEngine.h"

#include "application/QxViewer.h"
#include "application/QxViewerOverlays.h"
#include "application/loading/QxConfig.h"
#include "objects/QxVisual.h"
#include "overlays/QxLogoOverlay.h"
#include "overlays/QxTextOverlay.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "shadervalues/QxShaderParameters.h"
#include "text/QxOverlayFont.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> childNames(const QxNode& root)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < root.getNumChildren(); ++i)
        names.push_back(root.getChild(int(i))->getName());
    return names;
}

// One glyph quad of the text overlay's last frame: its cell's texture coordinates (top-left) and its box in
// pixels from the viewport's top-left corner.
struct DrawnGlyph
{
    float mU, mV;
    float mLeft, mTop, mRight, mBottom;
};

std::vector<DrawnGlyph> drawnGlyphs(QxTextOverlay& overlay, unsigned width, unsigned height)
{
    QxGeometry* geometry = overlay.getModel()->getRenderBatches().front()->getGeometry();
    const auto* indices = reinterpret_cast<const std::uint32_t*>(geometry->getIndexBuffer()->getData()->getData());
    const int count = geometry->getIndexBuffer()->getNbIndices();
    QxVertexCursor cursor(geometry->getVertexBuffer());
    std::vector<DrawnGlyph> glyphs;
    // A quad's six indices are its own six vertices; the spare indices are 0.
    for (int q = 0; (q + 1) * 6 <= count && indices[q * 6 + 5] == std::uint32_t(q * 6 + 5); ++q) {
        float topLeft[3], bottomRight[3], uv[2];
        std::memcpy(topLeft, cursor.mPosition + size_t(q * 6) * cursor.mStride, sizeof topLeft);
        std::memcpy(bottomRight, cursor.mPosition + size_t(q * 6 + 5) * cursor.mStride, sizeof bottomRight);
        std::memcpy(uv, cursor.mTexCoord[0] + size_t(q * 6) * cursor.mStride, sizeof uv);
        const float w = float(width), h = float(height);
        glyphs.push_back({uv[0], uv[1], (topLeft[0] + 1) / 2 * w, (1 - topLeft[1]) / 2 * h,
                          (bottomRight[0] + 1) / 2 * w, (1 - bottomRight[1]) / 2 * h});
    }
    return glyphs;
}

// Whether the glyph is drawn from the font's cell of a code point below 256. Compared by texture coordinates:
// when text needs glyphs of the label font the atlas grows as tall again, cells drawn below the built-in
// ones, which then take its upper half.
bool isCell(const DrawnGlyph& glyph, const QxOverlayFont& font, int code)
{
    const float v = font.getGlyphV(code, 0);
    return std::fabs(glyph.mU - font.getGlyphU(code, 0)) < 1e-4f &&
           (std::fabs(glyph.mV - v) < 1e-4f || std::fabs(glyph.mV - (0.5f + 0.5f * v)) < 1e-4f);
}

} // namespace

// The notice is UTF-8: each code point one glyph, centred on the viewport and kept inside it by a margin,
// at any window shape; a notice wider than the viewport is broken into lines above the last.
TEST(ViewerOverlays, TheNoticeIsCentredOneGlyphACodePointAndStaysInsideTheViewport)
{
    struct Case
    {
        const char* what;
        std::string notice;
        unsigned width, height;
        size_t lines;
    };
    const std::string sample = "\xC2\xA9 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80\xD0\xBD\xD0\xB0\xD1\x8F "
                               "\xD1\x83\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0"; // "© Примерная улица"
    const std::string longer = "\xC2\xA9 2024 Office Building Company Ltd., floor plans \xC2\xA9 "
                               "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80 contributors";
    const Case cases[] = {
        {"portrait phone", sample, 390, 844, 1},
        {"4:3", sample, 1600, 1200, 1},
        {"landscape", sample, 1024, 768, 1},
        {"a long notice on a phone", longer, 390, 844, 2},
        {"a long notice on a narrow strip", longer, 120, 600, 6},
        {"a long notice on a wide screen", longer, 1600, 1200, 1},
    };
    for (const Case& c : cases) {
        TestEngine engine("<dataset name='d' copyright='" + c.notice +
                          "'><layer name='a' type='QxEmptyLayer'/></dataset>");
        QxEngine::QxViewer& viewer = engine.viewer();
        ASSERT_EQ(viewer.loadDataset(0), 0);
        viewer.runPendingTasks();
        viewer.endFrame();
        viewer.updateProjection(c.width, c.height);
        viewer.requestRedraw(false);
        engine.context().render();
        viewer.draw();
        QxTextOverlay& overlay = *viewer.getOverlays()->getTextOverlay();
        const std::vector<DrawnGlyph> glyphs = drawnGlyphs(overlay, c.width, c.height);

        // One glyph for each code point but spaces: none of the Latin-1 letters that UTF-8's bytes would be
        // (the "Â" of "©", the "Ð" and "Ñ" of Cyrillic).
        size_t codePoints = 0;
        for (unsigned char byte : c.notice)
            codePoints += (byte & 0xC0) != 0x80 && byte != ' ' ? 1 : 0;
        EXPECT_EQ(glyphs.size(), codePoints) << c.what;
        const QxOverlayFont& font = *viewer.getOverlayFont();
        for (const DrawnGlyph& glyph : glyphs)
            for (int mojibake : {0xC2, 0xD0, 0xD1})
                EXPECT_FALSE(isCell(glyph, font, mojibake)) << c.what;
        EXPECT_EQ(std::count_if(glyphs.begin(), glyphs.end(),
                                [&](const DrawnGlyph& g) { return isCell(g, font, 0xA9); }),
                  std::count(c.notice.begin(), c.notice.end(), '\xA9'))
            << c.what << ": every \"\xC2\xA9\" is the copyright sign";

        // Each line centred to a pixel, inside the 8-pixel margin, the last line's top at 5 % of the height
        // above the bottom (where that leaves the margin below it).
        std::vector<std::pair<float, float>> lines; // left and right of each line, by its top
        std::vector<float> tops;
        for (const DrawnGlyph& glyph : glyphs) {
            EXPECT_GE(glyph.mLeft, 8.0f - 1e-3f) << c.what;
            EXPECT_LE(glyph.mRight, float(c.width) - 8.0f + 1e-3f) << c.what;
            EXPECT_LE(glyph.mBottom, float(c.height) - 8.0f + 1e-3f) << c.what;
            auto at =
                std::find_if(tops.begin(), tops.end(), [&](float t) { return std::abs(t - glyph.mTop) < 0.5f; });
            if (at == tops.end()) {
                tops.push_back(glyph.mTop);
                lines.push_back({glyph.mLeft, glyph.mRight});
            } else {
                auto& line = lines[size_t(at - tops.begin())];
                line.first = std::min(line.first, glyph.mLeft);
                line.second = std::max(line.second, glyph.mRight);
            }
        }
        ASSERT_EQ(lines.size(), c.lines) << c.what;
        for (const auto& [left, right] : lines)
            EXPECT_NEAR((left + right) / 2, float(c.width) / 2, 8.0f) << c.what;
        EXPECT_NEAR(*std::max_element(tops.begin(), tops.end()),
                    std::min(0.95f * float(c.height), float(c.height) - 24.0f), 0.5f)
            << c.what;
    }
}

TEST(ViewerOverlays, TextOverlayLogoAndNoticeComeWithTheConfigurationAndGoWithIt)
{
    TestEngine engine("<dataset name='d' copyright='(c) Someone'><layer name='a' type='QxEmptyLayer'/></dataset>",
                      "<logo positionX='0.5'/>");
    QxEngine::QxViewer& viewer = engine.viewer();
    QxEngine::QxViewerOverlays& overlays = *viewer.getOverlays();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    // The engine's own font, the logo made at set-up with the default image name in the images folder.
    ASSERT_TRUE(viewer.getOverlayFont());
    ASSERT_TRUE(overlays.getLogo());
    QxShaderParameters* logoPass =
        overlays.getLogo()->getBatch()->getTechnique()->getPassStateSet(0)->getShaderParameters();
    const QxTextureSampler* image = logoPass->getSampler(logoPass->getSamplerIndex("sDiffuse"));
    ASSERT_TRUE(image && image->getTexture());
    EXPECT_EQ(image->getTexture()->getFileName(), viewer.getConfig()->getResourcePath(2) + "logo.qxe");
    EXPECT_FALSE(overlays.getTextOverlay());

    // The overlay task attaches both; the font is scaled to the viewport and follows it.
    viewer.runPendingTasks();
    viewer.endFrame();
    const std::vector<std::string> names = childNames(*viewer.getSceneRoot());
    EXPECT_EQ(std::count(names.begin(), names.end(), "textOverlay"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Logo"), 1);
    ASSERT_TRUE(overlays.getTextOverlay());
    viewer.updateProjection(1024, 512);
    EXPECT_FLOAT_EQ(viewer.getOverlayFont()->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(viewer.getOverlayFont()->getLineHeight(), 1.0f);

    // A drawn frame queues the notice for the next one, which lays it out.
    viewer.requestRedraw(false);
    engine.context().render();
    ASSERT_EQ(overlays.getTextOverlay()->getEntries().size(), 1u);
    EXPECT_EQ(overlays.getTextOverlay()->getEntries().front().mText, "(c) Someone\n");
    viewer.draw();
    EXPECT_TRUE(overlays.getTextOverlay()->getEntries().empty());

    viewer.unloadConfiguration();
    EXPECT_FALSE(overlays.getTextOverlay());
    EXPECT_FALSE(overlays.getLogo());
    EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), 0u);
}

TEST(ViewerOverlays, ALogoOutsideTheBundleOrWithoutElementIsNotMade)
{
    for (const char* logo : {"<logo resource='../../elsewhere.png'/>", "<logo resource='/etc/logo.png'/>", ""}) {
        TestEngine engine("<dataset name='d'><layer name='a' type='QxEmptyLayer'/></dataset>", logo);
        EXPECT_FALSE(engine.viewer().getOverlays()->getLogo()) << logo;
    }
}
