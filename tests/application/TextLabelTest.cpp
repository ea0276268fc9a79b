#include "application/TextTestSupport.h"

#include "application/loading/QxLoadQueue.h"
#include "bounds/QxBoundingBox.h"
#include "labels/QxTextLabelContext.h"
#include "labels/QxTextTextureJob.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "text/QxTextLayout.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using TextTestSupport::TextEngine;

namespace {

// A one-pass technique with what labels write: "uAlphaTexture", "uDiffuseMatrix" and the "sDiffuse"
// sampler.
QxRefPtr<QxRenderingTechniqueInstance> labelTechnique()
{
    QxRefPtr<QxRenderingTechnique> technique(new QxRenderingTechnique(1, "label"));
    QxRefPtr<QxStateSet> pass(new QxStateSet());
    QxRefPtr<QxShaderParameters> parameters(new QxShaderParameters(1, 2));
    parameters->setValue(0, "uAlphaTexture", new QxShaderValue(QxShaderValue::eCT_Int1));
    parameters->setValue(1, "uDiffuseMatrix", new QxShaderValue(QxShaderValue::eCT_Float4x4));
    parameters->setSampler(0, "sDiffuse", new QxTextureSampler());
    pass->setShaderParameters(parameters.get());
    technique->setPassStateSet(0, pass.get());
    return QxRefPtr<QxRenderingTechniqueInstance>(technique->createInstance());
}

QxShaderParameters* labelParameters(const QxVisual& label)
{
    return label.getModel()->getRenderBatches()[0]->getTechnique()->getPassStateSet(0)->getShaderParameters();
}

QxGraphicsTexture* labelTexture(const QxVisual& label)
{
    QxShaderParameters* parameters = labelParameters(label);
    return parameters->getSampler(parameters->getSamplerIndex("sDiffuse"))->getTexture();
}

const QxTextLayout* labelLayout(QxTextLabelManager& labels, const QxVisual& label)
{
    QxSpatialContext* context = label.getContext(labels.getLabelInfoTag());
    return context && context->asTextLabelContext() ? context->asTextLabelContext()->getLayout() : nullptr;
}

std::vector<float> floats(const QxShaderValue* value)
{
    return std::vector<float>(value->getFloats(), value->getFloats() + value->getComponentCount());
}

std::vector<const QxVisual*> drawn(const std::vector<QxRefPtr<QxVisual>>& visuals)
{
    std::vector<const QxVisual*> pointers;
    for (const QxRefPtr<QxVisual>& visual : visuals)
        pointers.push_back(visual.get());
    return pointers;
}

std::vector<unsigned char> levelBytes(QxGraphicsTexture& texture)
{
    return std::vector<unsigned char>(texture.getLevelData(0), texture.getLevelData(0) + texture.getLevelSize(0));
}

} // namespace

// A label is a unit quad, shared by all labels, drawn with its own technique instance: depth not written,
// an alpha texture for plain text, and a diffuse matrix that selects the text's part of the texture.
TEST(TextLabels, AreUnitQuadsShowingTheirTextsLayout)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    labels.setDeferredRendering(false);
    EXPECT_EQ(labels.getQuadBuffer(), nullptr);

    struct Case
    {
        const char* text;
        bool outline;
        float scale;
        int alphaTexture;
        int format;
    };
    const Case cases[] = {
        {"Gate 12", false, 2.0f, 1, QxGraphicsTexture::eAlpha8},
        {"Exit", true, 0.5f, 0, QxGraphicsTexture::eRGBA8888},
        {"", false, 1.0f, 1, QxGraphicsTexture::eAlpha8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QxRefPtr<QxRenderingTechniqueInstance> technique = labelTechnique();
        QxRefPtr<QxVisual> label = labels.buildVisual(c.text, technique.get(), c.outline, c.scale);
        ASSERT_TRUE(label);
        ASSERT_EQ(label->getModel()->getRenderBatches().size(), 1u);
        const QxRenderBatch& batch = *label->getModel()->getRenderBatches()[0];
        EXPECT_EQ(batch.getTechnique(), technique.get());
        const QxGeometry& quad = *batch.getGeometry();
        EXPECT_EQ(quad.getPrimitiveType(), QxGeometry::eTriangleStrip);
        EXPECT_EQ(quad.getIndexBuffer(), nullptr);
        EXPECT_EQ(quad.getVertexBuffer(), labels.getQuadBuffer());

        QxStateSet* pass = technique->getPassStateSet(0);
        ASSERT_TRUE(pass->hasOwnDepthState());
        EXPECT_FALSE(pass->getDepthState()->isWritable());
        EXPECT_TRUE(pass->getDepthState()->isEnabled());
        QxShaderParameters* parameters = labelParameters(*label);
        int alphaTexture = -1;
        std::memcpy(&alphaTexture, parameters->getValue(0)->getData(), sizeof alphaTexture);
        EXPECT_EQ(alphaTexture, c.alphaTexture);
        EXPECT_GT(parameters->getValue(0)->getVersion(), 0);

        const QxTextLayout* layout = labelLayout(labels, *label);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->getText(), c.text);
        EXPECT_EQ(layout->isOutline(), c.outline);
        QxGraphicsTexture* texture = labelTexture(*label);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getFormat(), c.format);
        EXPECT_EQ(texture->getLevelWidth(0), int(layout->getTextureWidth()));
        EXPECT_EQ(texture->getLevelHeight(0), int(layout->getTextureHeight()));
        const float u = float(layout->getWidth()) / float(layout->getTextureWidth());
        const float v = float(layout->getLineHeight()) / float(layout->getTextureHeight());
        EXPECT_EQ(floats(parameters->getValue(1)),
                  (std::vector<float>{u, 0, 0, 0, 0, v, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
        const float ratio = float(layout->getWidth()) / float(layout->getLineHeight());
        EXPECT_EQ(label->getLocalTransform().getScale(), QxVec3f(ratio * c.scale, c.scale, c.scale));
        EXPECT_FLOAT_EQ(labels.getScale(label.get()), c.scale);
    }

    // The quad: its top edge (v = 0) shows the first texture row, the top of the text.
    QxVertexBuffer* quad = labels.getQuadBuffer();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getFormat()->toString(),
              QxRefPtr<QxVertexFormat>(QxVertexFormat::fromString("P3fT02f"))->toString());
    ASSERT_EQ(quad->getNbVertices(), 4);
    const std::vector<float> expected = {-0.5f, -0.5f, 0, 0, 1, 0.5f, -0.5f, 0, 1, 1,
                                         -0.5f, 0.5f,  0, 0, 0, 0.5f, 0.5f,  0, 1, 0};
    const float* vertices = reinterpret_cast<const float*>(quad->getData()->getData());
    EXPECT_EQ(std::vector<float>(vertices, vertices + 20), expected);

    EXPECT_FALSE(labels.buildVisual("Gate", nullptr, false, 1.0f)) << "nothing to show the text with";
    labels.unloadFont();
    EXPECT_FALSE(labels.buildVisual("Gate", labelTechnique().get(), false, 1.0f)) << "no font";
}

// A label's proportions are the text's width over the line height, the part of the texture the diffuse
// matrix shows, whether the label was sized by its update, by setScale or is measured by getLocalBounds.
// At 72 dpi the line (24 pixels) is not a power of two, so the texture's height would give other
// proportions.
TEST(TextLabels, KeepTheirProportionsOfWidthOverLineHeightAtEveryScale)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    ASSERT_EQ(labels.setResolution(72), QxTextLabelManager::eOk);
    QxRefPtr<QxVisual> label = labels.buildVisual("Departures", labelTechnique().get(), false, 2.0f);
    ASSERT_TRUE(label);
    const QxTextLayout& layout = *labelLayout(labels, *label);
    ASSERT_NE(unsigned(layout.getLineHeight()), layout.getTextureHeight());
    const float ratio = float(layout.getWidth()) / float(layout.getLineHeight());
    EXPECT_EQ(label->getLocalTransform().getScale(), QxVec3f(2.0f * ratio, 2.0f, 2.0f));

    for (float scale : {0.25f, 1.0f, 3.0f}) {
        labels.setScale(label.get(), scale);
        EXPECT_EQ(label->getLocalTransform().getScale(), QxVec3f(scale * ratio, scale, scale)) << scale;
        EXPECT_FLOAT_EQ(labels.getScale(label.get()), scale);
    }
    const QxBoundingBox bounds = labels.getLocalBounds(label.get());
    EXPECT_EQ(bounds.getMin(), QxVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bounds.getMax(), QxVec3f(ratio, 1.0f, 0.0f));

    // setText keeps the scale and follows the new text's proportions.
    ASSERT_TRUE(labels.setText(label.get(), "Gate 4", false));
    const QxTextLayout& gate = *labelLayout(labels, *label);
    const float gateRatio = float(gate.getWidth()) / float(gate.getLineHeight());
    EXPECT_EQ(label->getLocalTransform().getScale(), QxVec3f(3.0f * gateRatio, 3.0f, 3.0f));
    EXPECT_EQ(labels.getLocalBounds(label.get()).getMax(), QxVec3f(gateRatio, 1.0f, 0.0f));

    // Nodes that are not labels.
    QxRefPtr<QxVisual> plain(new QxVisual(new QxModel()));
    EXPECT_FALSE(labels.getLocalBounds(plain.get()).isValid());
    labels.setScale(plain.get(), 2.0f);
    EXPECT_EQ(plain->getLocalTransform().getScale(), QxVec3f(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(labels.setText(plain.get(), "Gate", false));
    QxRefPtr<QxNode> group(new QxNode());
    EXPECT_FALSE(labels.setText(group.get(), "Gate", false));
    EXPECT_FALSE(labels.getLocalBounds(nullptr).isValid());
}

// The same text and outline flag keep the label's layout (a new texture is made all the same); any change
// lays the text out again.
TEST(TextLabels, ReuseTheirLayoutWhileTextAndOutlineStayTheSame)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    QxRefPtr<QxVisual> label = labels.buildVisual("Gate 4", labelTechnique().get(), false, 1.0f);
    ASSERT_TRUE(label);
    const QxTextLayout* first = labelLayout(labels, *label);
    QxGraphicsTexture* firstTexture = labelTexture(*label);

    ASSERT_TRUE(labels.setText(label.get(), "Gate 4", false));
    EXPECT_EQ(labelLayout(labels, *label), first);
    EXPECT_NE(labelTexture(*label), firstTexture);

    struct Case
    {
        const char* text;
        bool outline;
    };
    for (const Case& c : {Case{"Gate 5", false}, Case{"Gate 5", true}}) {
        const QxTextLayout* before = labelLayout(labels, *label);
        ASSERT_TRUE(labels.setText(label.get(), c.text, c.outline));
        const QxTextLayout* after = labelLayout(labels, *label);
        EXPECT_NE(after, before);
        EXPECT_EQ(after->getText(), c.text);
        EXPECT_EQ(after->isOutline(), c.outline);
    }
}

// Deferred labels (the default) get a texture named by a "text" URL whose load job is attached: the first
// frame that draws the label queues the job, a load worker renders the text apart, and the completed job
// hands the image to the texture: the same pixels as rendering at once. The layout the job read is the
// label's, unchanged.
TEST(TextLabels, DeferredLabelGetsItsTextureFromALoadJob)
{
    QX_REQUIRE_TEST_FONT();
    struct Case
    {
        const char* text;
        bool outline;
        const char* url;
    };
    const Case cases[] = {
        {"Gate 12", false, "text:///Gate%2012"},
        {"Arrivals/Departures", true, "text:///Arrivals%2FDepartures?outline"},
        {"Caf\xC3\xA9 \xFF", false, "text:///Caf%C3%A9%20%FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextEngine engine;
        QxTextLabelManager& labels = engine.labels();
        ASSERT_TRUE(labels.isDeferredRendering());
        QxRefPtr<QxVisual> label = labels.buildVisual(
            c.text, engine.viewer().getTechniques()->createInstance("sceneTexturedWithTransform"), c.outline,
            1.0f);
        ASSERT_TRUE(label);
        QxRefPtr<QxGraphicsTexture> texture(labelTexture(*label));
        EXPECT_EQ(texture->getFileName(), c.url);
        EXPECT_FALSE(texture->hasPixels());
        EXPECT_FALSE(texture->isLoading());
        QxRefPtr<QxLoadRequest> job(texture->getLoadJob());
        ASSERT_TRUE(job);
        EXPECT_EQ(job->getKind(), QxLoadRequest::eText);
        const QxTextLayout* layout = labelLayout(labels, *label);
        EXPECT_EQ(static_cast<QxTextTextureJob*>(job.get())->getLayout(), layout);
        const unsigned glyphs = layout->getGlyphCount();

        engine.frame(label.get());
        EXPECT_TRUE(texture->isLoading());
        EXPECT_EQ(engine.viewer().getLoadQueue()->size(), 1u);
        ASSERT_TRUE(engine.runUntil(label.get(), [&] { return texture->hasPixels(); }));
        EXPECT_TRUE(static_cast<QxTextTextureJob*>(job.get())->isRendered());
        EXPECT_EQ(texture->getLoadJob(), nullptr);
        EXPECT_FALSE(texture->isLoading());
        EXPECT_EQ(labelLayout(labels, *label), layout);
        EXPECT_TRUE(layout->hasShaping());
        EXPECT_EQ(layout->getGlyphCount(), glyphs);

        QxRefPtr<QxTexture2D> atOnce(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
        ASSERT_TRUE(labels.renderText(c.text, c.outline, atOnce.get()));
        EXPECT_EQ(texture->getFormat(), atOnce->getFormat());
        EXPECT_EQ(texture->getLevelWidth(0), atOnce->getLevelWidth(0));
        EXPECT_EQ(texture->getLevelHeight(0), atOnce->getLevelHeight(0));
        EXPECT_EQ(levelBytes(*texture), levelBytes(*atOnce));
    }
}

// A texture named by a "text" URL without a job (its image released, or named so by a bundle) is drawn
// all the same: the end of the frame gives it a text job of its own.
TEST(TextLabels, AnyTextureOfATextUrlIsRenderedByAJobTheViewerMakes)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxRefPtr<QxVisual> label = engine.labels().buildVisual(
        "Lift", engine.viewer().getTechniques()->createInstance("sceneTexturedWithTransform"), false, 1.0f);
    ASSERT_TRUE(label);
    QxShaderParameters* parameters = labelParameters(*label);
    QxRefPtr<QxTexture2D> named(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "text:///Lift%20B?outline"));
    parameters->editSampler(parameters->getSamplerIndex("sDiffuse"))->setTexture(named.get());
    ASSERT_TRUE(engine.runUntil(label.get(), [&] { return named->hasPixels(); }));
    EXPECT_EQ(named->getFormat(), QxGraphicsTexture::eRGBA8888);
    QxRefPtr<QxTexture2D> atOnce(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
    ASSERT_TRUE(engine.labels().renderText("Lift B", true, atOnce.get()));
    EXPECT_EQ(levelBytes(*named), levelBytes(*atOnce));
}

// Labels change text, or go, while their textures wait for a load worker: a texture that goes cancels
// its job, which then never runs or hands anything back, and nothing is kept alive by the pair.
TEST(TextLabels, TexturesThatGoBeforeTheirJobRunsCancelIt)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    QxRefPtr<QxRenderingTechniqueInstance> technique(
        engine.viewer().getTechniques()->createInstance("sceneTexturedWithTransform"));
    QxRefPtr<QxVisual> label = labels.buildVisual("Gate 1", technique.get(), false, 1.0f);
    ASSERT_TRUE(label);

    // Queued, then replaced by a new text: the first texture goes with its job in the queue.
    engine.frame(label.get());
    QxRefPtr<QxLoadRequest> queued(labelTexture(*label)->getLoadJob());
    ASSERT_TRUE(queued);
    ASSERT_TRUE(labels.setText(label.get(), "Gate 2", false));
    EXPECT_TRUE(queued->isCancelled());
    QxGraphicsTexture* second = labelTexture(*label);
    EXPECT_TRUE(engine.runUntil(label.get(), [&] { return second->hasPixels(); }));
    EXPECT_FALSE(static_cast<QxTextTextureJob*>(queued.get())->isRendered());

    // Never drawn: the texture and its job go with the label.
    QxRefPtr<QxVisual> unseen = labels.buildVisual("Gate 3", labelTechnique().get(), false, 1.0f);
    ASSERT_TRUE(unseen);
    QxRefPtr<QxLoadRequest> unseenJob(labelTexture(*unseen)->getLoadJob());
    unseen = nullptr;
    EXPECT_TRUE(unseenJob->isCancelled());
    EXPECT_EQ(unseenJob->getRefCount(), 1);
}

// Fonts and the resolution stay as they are once deferred labels exist: layouts held by labels and queued
// jobs must keep meaning what they meant. The public font interface reports the refusal as 204.
TEST(TextLabels, FontAndResolutionAreFixedOnceDeferredLabelsExist)
{
    QX_REQUIRE_TEST_FONT();
    {
        TextEngine engine;
        QxTextLabelManager& labels = engine.labels();
        EXPECT_EQ(labels.setResolution(96), QxTextLabelManager::eOk) << "the current resolution";
        EXPECT_EQ(labels.loadFont(TextTestSupport::systemFont(), 0), QxTextLabelManager::eOk);
        ASSERT_TRUE(labels.buildVisual("Gate", labelTechnique().get(), false, 1.0f));
        EXPECT_TRUE(labels.isFontInUse());

        EXPECT_EQ(labels.loadFont(TextTestSupport::systemFont(), 0), QxTextLabelManager::eUnavailable);
        EXPECT_EQ(labels.setResolution(120), QxTextLabelManager::eUnavailable);
        EXPECT_EQ(labels.setResolution(96), QxTextLabelManager::eOk);
        EXPECT_EQ(labels.getResolution(), 96u);
        EXPECT_FALSE(engine.fonts().loadFont(TextTestSupport::systemFont()));
        EXPECT_EQ(engine.engine().getLastError(), 204);
        engine.engine().setLastError(0);
        EXPECT_FALSE(engine.fonts().setResolution(144));
        EXPECT_EQ(engine.engine().getLastError(), 204);
    }
    {
        // Labels rendered at once hold no layout for later: the font may still change.
        TextEngine engine;
        QxTextLabelManager& labels = engine.labels();
        labels.setDeferredRendering(false);
        ASSERT_TRUE(labels.buildVisual("Gate", labelTechnique().get(), false, 1.0f));
        EXPECT_TRUE(engine.fonts().setResolution(144));
        EXPECT_TRUE(engine.fonts().loadFont(TextTestSupport::systemFont()));
        EXPECT_EQ(labels.getResolution(), 144u);
    }
}

// A configuration unloaded takes the font with it and its labels' scene; the next configuration loads the
// font again and labels can be made, though deferred labels had fixed the font of the one before.
TEST(TextLabels, ANewConfigurationGetsItsFontAfterDeferredLabels)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine;
    QxTextLabelManager& labels = engine.labels();
    ASSERT_TRUE(labels.buildVisual("Gate", labelTechnique().get(), false, 1.0f));
    engine.viewer().unloadConfiguration();
    EXPECT_FALSE(labels.isFontLoaded());
    ASSERT_EQ(engine.viewer().setupFromConfiguration(engine.configPath(), 0, ""), 0);
    EXPECT_TRUE(labels.isFontLoaded());
    EXPECT_TRUE(labels.buildVisual("Gate", labelTechnique().get(), false, 1.0f));
}

// The load threads render label textures while the main thread builds labels, changes their text and drops
// them: every use of the font is under the manager's lock, jobs only read the layouts they share with the
// labels, and the drawn textures take their images on the main thread. Run under ThreadSanitizer by
// `make tsan`.
TEST(TextLabelLoadThreads, RenderLabelTexturesWhileTheMainThreadBuildsLabels)
{
    QX_REQUIRE_TEST_FONT();
    TextEngine engine(2);
    QxTextLabelManager& labels = engine.labels();
    QxRenderingTechniqueLibrary* techniques = engine.viewer().getTechniques();
    std::vector<QxRefPtr<QxVisual>> live;
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 16; ++i) {
            const std::string text = "Terminal " + std::to_string(round) + ", Gate " + std::to_string(i);
            QxRefPtr<QxVisual> label = labels.buildVisual(
                text, techniques->createInstance("sceneTexturedWithTransform"), (i % 3) == 0, 1.0f);
            ASSERT_TRUE(label);
            live.push_back(label);
        }
        // Some change their text while their old textures may be rendering, some show theirs again (keeping
        // the layout a job may be reading), some go.
        for (size_t i = round % 2; i < live.size(); i += 5)
            ASSERT_TRUE(labels.setText(live[i].get(), "Lift " + std::to_string(round), i % 2 == 0));
        for (size_t i = round % 3; i < live.size(); i += 4) {
            const QxTextLayout* layout = labelLayout(labels, *live[i]);
            ASSERT_TRUE(labels.setText(live[i].get(), layout->getText(), layout->isOutline()));
        }
        if (live.size() > 40)
            live.erase(live.begin(), live.begin() + 12);
        engine.update();
        engine.draw(drawn(live));
    }
    const auto allShown = [&] {
        for (const QxRefPtr<QxVisual>& label : live) {
            const QxGraphicsTexture* texture = labelTexture(*label);
            if (!texture->hasPixels() && !texture->getRealisation())
                return false;
        }
        return true;
    };
    bool shown = false;
    for (int tick = 0; tick < 2000 && !shown; ++tick) {
        engine.update();
        shown = allShown();
        engine.draw(drawn(live));
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(shown);
    for (const QxRefPtr<QxVisual>& label : live)
        EXPECT_FALSE(labelTexture(*label)->isLoadFailed());
}
