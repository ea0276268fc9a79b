/*
 * Tests icon markers from the descriptor's defaults to the removal of their node from the scene.
 * The tests build a quad with a texture sampler and a colour animation target, put an icon marker
 * implementation over it, and change scale, icon and colour through the marker. Results are read
 * back mostly from the quad, along the path that drawing uses, and not only from the marker's
 * getters. A small viewer wrapper counts redraw requests, which shows whether a change asked for a
 * new frame.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "animation/QxAnimatableShaderValue.h"
#include "animation/QxAnimationTarget.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxIconMarkerVisual.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Only the size of the texture matters to the scale tests; no pixels are filled in.
QxEngine::QxRefPtr<QxEngine::QxITexture> iconOf(int width, int height)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, width, height, 1));
    return QxEngine::QxRefPtr<QxEngine::QxITexture>(new QxEngine::QxTextureBinding(texture.get()));
}

// A handle without a size: a binding made without texture.
QxEngine::QxRefPtr<QxEngine::QxITexture> unsizedIcon()
{
    return QxEngine::QxRefPtr<QxEngine::QxITexture>(
        new QxEngine::QxTextureBinding(static_cast<QxGraphicsTexture*>(nullptr)));
}

// Markers take texture handles while samplers hold the texture itself, so comparing the two needs
// the texture in the binding's first slot.
QxGraphicsTexture* textureOf(const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon)
{
    return icon->asTextureBinding()->getTextureSlots().getTexture(0);
}

// An icon's quad as the marker programs make it: one batch whose pass samples "sDiffuse" (when asked),
// and a "color" animation target feeding its colour uniform.
QxRefPtr<QxVisual> iconQuad(QxSpatialTagMap& tags, bool withSampler)
{
    QxRefPtr<QxRenderingTechnique> technique(new QxRenderingTechnique(1, "icon"));
    QxRefPtr<QxStateSet> pass(new QxStateSet());
    // The number of samplers is fixed at construction. With 0 there is no "sDiffuse" for an icon
    // to go to, which is the quad that setIcon must refuse.
    QxRefPtr<QxShaderParameters> parameters(new QxShaderParameters(withSampler ? 1 : 0, 0));
    if (withSampler)
        parameters->setSampler(0, "sDiffuse", new QxTextureSampler());
    pass->setShaderParameters(parameters.get());
    technique->setPassStateSet(0, pass.get());
    // The three vertices are only there to have a batch that can carry the technique; the tests
    // never look at their positions.
    QxRenderBatch* batch = makeBatch("P3f", numbered(3), QxGeometry::eTriangles);
    QxRefPtr<QxRenderingTechniqueInstance> instance(technique->createInstance());
    batch->setTechnique(instance.get());
    QxRefPtr<QxVisual> quad(makeVisual("iconNode", {batch}));

    // The context holds the "color" value under its own tag, and getAnimationTarget("color") on
    // the quad is expected to reach it from there.
    QxRefPtr<QxAnimatableShaderValue::Context> animatable(new QxAnimatableShaderValue::Context());
    animatable->addShaderValue("color", new QxShaderValue(QxShaderValue::eCT_Float4));
    quad->setContext(tags.getOrCreateTag("animatableShaderValue"), animatable.get());
    return quad;
}

// Goes from the first batch through its technique and pass 0 to the sampler. The index is used as
// it comes, so the quad must have been made with the sampler.
QxGraphicsTexture* sampledTexture(QxVisual& quad)
{
    QxStateSet* pass = quad.getModel()->getRenderBatches()[0]->getTechnique()->getPassStateSet(0);
    QxShaderParameters* parameters = pass->getShaderParameters();
    return parameters->getSampler(parameters->getSamplerIndex("sDiffuse"))->getTexture();
}

QxVec3f scaleOf(const QxSpatial& node)
{
    return node.getLocalTransform().getScale();
}

// A viewer that counts its redraw requests.
struct Viewer
{
    Viewer() { viewer.addListener(QxEngine::QxSceneHost::eRedrawRequested, &redraws, false); }
    // Members are destroyed in reverse order, so the listener goes before the viewer. Removing it
    // here keeps the viewer from holding a pointer to a destroyed listener.
    ~Viewer() { viewer.removeListener(QxEngine::QxSceneHost::eRedrawRequested, &redraws); }
    // Building a marker may already ask for frames, so tests compare this count before and after a
    // change instead of expecting a fixed number.
    size_t redrawCount() const { return redraws.mCodes.size(); }

    QxEngine::QxViewer viewer;
    RecordingListener redraws;
};

} // namespace

TEST(MarkerDescriptors, StartWithTheirDefaults)
{
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon = Qx3DModule::QxIconMarkerDescriptor::create();
    EXPECT_EQ(icon->getType(), 1);
    EXPECT_EQ(icon->mIcon.get(), nullptr);
    EXPECT_EQ(icon->mScale, 1.0f);
    // The handle returned by create() is the only owner; a higher count here would mean a
    // descriptor that is never freed.
    EXPECT_EQ(icon->getNbReferences(), 1);
    QxEngine::QxRefPtr<Qx3DModule::QxTextMarkerDescriptor> text = Qx3DModule::QxTextMarkerDescriptor::create();
    EXPECT_EQ(text->getType(), 0);
    EXPECT_EQ(text->mText, "");
    EXPECT_EQ(text->mTextAttributes, 0u);
    EXPECT_EQ(text->mScale, 1.0);
    // Both kinds start in opaque white.
    for (const QxEngine::QxColor& color : {icon->mColor, text->mColor}) {
        EXPECT_EQ(color.mRed, 1.0f);
        EXPECT_EQ(color.mGreen, 1.0f);
        EXPECT_EQ(color.mBlue, 1.0f);
        EXPECT_EQ(color.mAlpha, 1.0f);
    }
}

// The longer side of the icon gets the scale, the shorter keeps the icon's proportions.
TEST(IconMarker, ScaleKeepsTheIconsProportions)
{
    // With scale 2, an icon of 200 by 100 gives 2 along x and 2 * 100 / 200 = 1 along y. Without a
    // size there are no proportions to keep and both sides get the scale; with no icon at all the
    // quad keeps its scale of 1.
    struct Case
    {
        const char* what;
        QxEngine::QxRefPtr<QxEngine::QxITexture> icon;
        QxVec3f expected;
    };
    const Case cases[] = {
        {"wide", iconOf(200, 100), QxVec3f(2, 1, 1)},       {"tall", iconOf(100, 200), QxVec3f(1, 2, 1)},
        {"square", iconOf(64, 64), QxVec3f(2, 2, 1)},       {"without a size", unsizedIcon(), QxVec3f(2, 2, 1)},
        {"no icon: left alone", nullptr, QxVec3f(1, 1, 1)},
    };
    Viewer host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxRefPtr<QxVisual> quad = iconQuad(*host.viewer.getTagMap(), true);
        QxIconMarkerVisual visual(&host.viewer, quad.get(), c.icon, 2.0f, QxEngine::QxColor());
        EXPECT_EQ(scaleOf(*quad), c.expected);
        // The scale reported is the one asked for, even in the case without an icon, where the
        // quad was not scaled.
        EXPECT_EQ(visual.getScale(), 2.0f);
    }
}

TEST(IconMarker, ChangesReachTheQuadAndAskForAFrame)
{
    Viewer host;
    QxRefPtr<QxVisual> quad = iconQuad(*host.viewer.getTagMap(), true);
    QxEngine::QxRefPtr<QxEngine::QxITexture> wide = iconOf(200, 100);
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarker> marker(new Qx3DModule::QxIconMarker());
    // The marker itself is only the public face: what is set on it must arrive at this
    // implementation and, through it, at the quad.
    marker->setPrivate(new QxIconMarkerVisual(&host.viewer, quad.get(), wide, 2.0f, QxEngine::QxColor()));
    EXPECT_EQ(marker->asIconMarker(), marker.get());
    EXPECT_EQ(marker->asTextMarker(), nullptr);

    // The same scale again changes nothing, not even the frame.
    size_t redraws = host.redrawCount();
    marker->setScale(2.0f);
    EXPECT_EQ(host.redrawCount(), redraws);
    // For the wide icon the new scale gives 4 along x and 4 * 100 / 200 = 2 along y.
    marker->setScale(4.0f);
    EXPECT_EQ(scaleOf(*quad), QxVec3f(4, 2, 1));
    EXPECT_GT(host.redrawCount(), redraws);

    // An icon of other proportions is sampled and scaled for them.
    QxEngine::QxRefPtr<QxEngine::QxITexture> tall = iconOf(100, 200);
    // The scale of 4 stays in force and is laid out anew for the tall icon: 4 along y and 4 * 100
    // / 200 = 2 along x.
    EXPECT_TRUE(marker->setIcon(tall));
    EXPECT_EQ(marker->getIcon().get(), tall.get());
    EXPECT_EQ(sampledTexture(*quad), textureOf(tall));
    EXPECT_EQ(scaleOf(*quad), QxVec3f(2, 4, 1));

    // What cannot be applied leaves the marker as it was.
    QxRefPtr<QxVisual> unsampled = iconQuad(*host.viewer.getTagMap(), false);
    // This implementation has a quad of its own without a sampler, so a refusal here must not
    // depend on the icon, which is a good one.
    QxIconMarkerVisual withoutSampler(&host.viewer, unsampled.get(), tall, 1.0f, QxEngine::QxColor());
    struct Refused
    {
        const char* what;
        std::function<bool()> setIcon;
        QxEngine::QxITexture* kept;
    };
    const Refused refused[] = {
        {"a null icon", [&] { return marker->setIcon(nullptr); }, tall.get()},
        {"an icon without texture", [&] { return marker->setIcon(unsizedIcon()); }, tall.get()},
        {"a quad that samples no icon", [&] { return withoutSampler.setIcon(wide); }, tall.get()},
    };
    // The checks run after each refusal, so a partial change, such as a new scale with the old
    // texture, would show at the case that made it.
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(r.setIcon());
        EXPECT_EQ(sampledTexture(*quad), textureOf(tall));
        EXPECT_EQ(scaleOf(*quad), QxVec3f(2, 4, 1));
    }
    EXPECT_EQ(withoutSampler.getIcon().get(), tall.get());
}

// The colour an icon marker reports is the one it is drawn with: the descriptor's until it is set.
TEST(IconMarker, ColourIsTheOneItIsDrawnWith)
{
    Viewer host;
    QxRefPtr<QxVisual> quad = iconQuad(*host.viewer.getTagMap(), true);
    const QxEngine::QxColor red{1, 0, 0, 1};
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarker> marker(new Qx3DModule::QxIconMarker());
    marker->setPrivate(new QxIconMarkerVisual(&host.viewer, quad.get(), iconOf(8, 8), 1.0f, red));
    QxEngine::QxColor color = marker->getColor();
    EXPECT_EQ(std::vector<float>({color.mRed, color.mGreen, color.mBlue, color.mAlpha}),
              std::vector<float>({1, 0, 0, 1}));

    // These values are exact in binary, so the floats can be compared for equality after passing
    // through the marker and the shader value.
    marker->setColor(QxEngine::QxColor{0.25f, 0.5f, 0.75f, 0.5f});
    color = marker->getColor();
    EXPECT_EQ(std::vector<float>({color.mRed, color.mGreen, color.mBlue, color.mAlpha}),
              std::vector<float>({0.25f, 0.5f, 0.75f, 0.5f}));
    // Read from the quad's own animation target, so a marker that merely remembered the colour
    // would not pass.
    const QxAnimationValue drawn = quad->getAnimationTarget("color")->getValue();
    EXPECT_EQ(std::vector<float>(drawn.mWords, drawn.mWords + 4), std::vector<float>({0.25f, 0.5f, 0.75f, 0.5f}));
}

// A marker that goes leaves its node in the scene until the viewer runs its pending tasks: the marker may
// go while a traversal walks the node.
TEST(IconMarker, NodeLeavesTheSceneAtTheNextPendingTaskRun)
{
    Viewer host;
    QxRefPtr<QxNode> layoutNode(new QxNode());
    QxRefPtr<QxVisual> quad = iconQuad(*host.viewer.getTagMap(), true);
    layoutNode->addChild(quad.get());
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarker> marker(new Qx3DModule::QxIconMarker());
    marker->setPrivate(new QxIconMarkerVisual(&host.viewer, quad.get(), iconOf(8, 8), 1.0f, QxEngine::QxColor()));
    // Tells the implementation which node to take out of the scene when the marker goes.
    marker->getPrivate()->setNode(quad.get());

    // Drops the last handle to the marker. The test's own handles to the quad and its parent keep
    // both nodes alive for the checks that follow.
    marker = nullptr;
    EXPECT_EQ(quad->getParent(), layoutNode.get());
    host.viewer.runPendingTasks();
    EXPECT_EQ(quad->getParent(), nullptr);
    EXPECT_EQ(layoutNode->getNumChildren(), 0u);
}
