/*
 * Follows gradient spots from their names to the shader uniforms of the drawables linked to them.
 * addSpots() fills the layer's spots and links, bindSpots() gives matching drawables a gradient
 * technique, and an update traversal of the layer node then writes the spot values for each batch.
 * Animation targets on that node change a spot between frames, so a new value shows in the
 * uniforms only after the next traversal.
 */
#include "support/LayerTestHost.h"

#include "animation/QxAnimationTarget.h"
#include "animation/QxVec2AnimationTarget.h"
#include "layerdata/QxRealArchive.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxGradientLayer.h"
#include "layers/QxSpotUpdater.h"
#include "scene/QxNode.h"
#include "scene/QxUpdateVisitor.h"
#include "textures/QxTexture2D.h"
#include "tiles/QxQuadtreeLayout.h"

namespace {

// Builds a gradient layer named "ground" whose spot names start with "heat". The members are ready
// before the constructor body uses them, and they are destroyed in reverse order, so the layer
// goes before the gradient and the host it was built with.
class GradientLayerTest : public ::testing::Test
{
protected:
    GradientLayerTest()
    {
        // The technique must offer one uSpots element for each spot of a drawable; the one with
        // two spots below is bound to this name.
        defineTechnique(host.mTechniques, "gradient_2",
                        {{"uSpots[0]", QxShaderValue::eCT_Float3}, {"uSpots[1]", QxShaderValue::eCT_Float3}},
                        {"sGradient"});
        QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
        layout->setRootSize(100.0f);
        QxRefPtr<QxRealArchive> archive(new QxRealArchive("", &host.manager()));
        archive->setRoot(layout.get());
        layer = new QxGradientLayer("ground", "", &host.manager(), host.mTags, archive.get(), nullptr, 0, false,
                                    1.0f, 1.0f, "heat", gradient.get());
        layer->editNode();
    }

    // A part's content: one visual per (part, first element, batches).
    QxRefPtr<QxNode> content(const std::vector<std::tuple<int, int, int>>& visuals)
    {
        QxRefPtr<QxNode> group(new QxNode());
        for (const auto& [part, first, batches] : visuals) {
            QxVisual* visual = visualWithBatches(batches);
            // This context tells which layer, part and elements a visual stands for, which is what
            // links are matched against. With first element 3 and two batches, the visual covers
            // elements 3 and 4.
            visual->setContext(host.mTags.getOrCreateTag("spatialReference"),
                               new QxSpatialReferenceContext(layer->getLayerNameTag().getValue(), part, first));
            group->addChild(visual);
        }
        return group;
    }

    LayerTestHost host;
    QxRefPtr<QxGraphicsTexture> gradient{new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "gradient.png")};
    QxRefPtr<QxGradientLayer> layer;
};

// A missing value gives an empty vector, so a comparison fails with a readable message instead of
// reading through a null pointer.
std::vector<float> floats(const QxShaderValue* value)
{
    return value ? std::vector<float>(value->getFloats(), value->getFloats() + value->getComponentCount())
                 : std::vector<float>();
}

} // namespace

// "<prefix>_<group>_<key>" names spot <key> of <group>; links name drawables by "<layer>/<part>/<index>".
TEST_F(GradientLayerTest, AddSpotsReadsNamesAndLinks)
{
    // Six entries give three spots: "heat_s4" has no group and "cold_zoneA_s5" has another prefix,
    // so both are skipped. The key s1 comes twice; the second entry adds the spot to zoneB but
    // does not replace its position.
    layer->addSpots({{"heat_zoneA_s1", QxVec2f(1, 2)},
                     {"heat_zoneA_s2", QxVec2f(3, 4)},
                     {"heat_zoneB_s3", QxVec2f(5, 6)},
                     {"heat_s4", QxVec2f(7, 8)},
                     {"cold_zoneA_s5", QxVec2f(9, 9)},
                     {"heat_zoneB_s1", QxVec2f(0, 0)}},
                    {{"ground/12/3/0", "zoneA"}, {"ground/12", "zoneB"}}, host.mTags);

    std::vector<std::string> keys;
    // The keys are compared in iteration order, so this also checks that the spots are kept sorted
    // by key.
    for (const auto& [key, spot] : layer->getSpotUpdater()->getSpots())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"s1", "s2", "s3"}));
    // A spot keeps the position it was first given.
    EXPECT_EQ(layer->getSpotUpdater()->findSpot("s1")->getPosition()->getVector(), QxVec2f(1, 2));
    EXPECT_NE(layer->getNode()->getAnimationTarget("s3.val"), nullptr);
    EXPECT_NE(layer->getNode()->getAnimationTarget("s2.pos"), nullptr);

    struct Case
    {
        const char* text;
        int part;
        int index;
        int extra;
        std::set<std::string> keys;
    };
    // Fields left out of the text come back as -1: "ground/12" names the whole part, while
    // "ground/12/3/0" gives part 12, index 3 and extra 0.
    const Case cases[] = {
        {"ground/12/3/0", 12, 3, 0, {"s1", "s2"}},
        {"ground/12", 12, -1, -1, {"s3", "s1"}},
    };
    ASSERT_EQ(layer->getLinks().size(), 2u);
    for (const Case& c : cases) {
        const QxSpatialReference reference = QxGradientLayer::parseSpatialReference(c.text, host.mTags);
        EXPECT_EQ(reference.mTag, layer->getLayerNameTag()) << c.text;
        EXPECT_EQ(reference.mPartId, c.part) << c.text;
        EXPECT_EQ(reference.mIndex, c.index) << c.text;
        EXPECT_EQ(reference.mExtra, c.extra) << c.text;
        const QxGradientLayer::LinkEntry* link = layer->findLink(reference);
        ASSERT_NE(link, nullptr) << c.text;
        EXPECT_EQ(link->mReference, c.text);
        EXPECT_EQ(link->mSpotKeys, c.keys) << c.text;
    }
}

// A drawable linked to two spots draws with "gradient_2" and gets (x, y, value) of its spots in key order;
// an animation of a spot's value on the layer node reaches the uniform at the next frame.
TEST_F(GradientLayerTest, AnimatedSpotValueReachesTheUniforms)
{
    // s2 is given before s1 on purpose: the uniforms must follow key order, so s1 still lands in
    // uSpots[0].
    layer->addSpots({{"heat_zoneA_s2", QxVec2f(3, 4)}, {"heat_zoneA_s1", QxVec2f(1, 2)}},
                    {{"ground/12/3/0", "zoneA"}}, host.mTags);
    // Linked (part 12, its batches 3 and 4), not linked (part 12 from 5), another part.
    QxRefPtr<QxNode> part = content({{12, 3, 2}, {12, 5, 1}, {13, 3, 1}});
    // Binding works on the content itself, before it hangs below the layer node; the node is
    // needed later so that the traversal reaches the visuals.
    layer->bindSpots(*part);
    layer->getNode()->addChild(part.get());

    QxVisual* linked = part->getChild(0)->asVisual();
    const auto& batches = linked->getModel()->getRenderBatches();
    EXPECT_EQ(techniqueOf(*batches[0]), "gradient_2");
    // Both batches share one technique object, so their spot values cannot be stored in it without
    // affecting every other user.
    EXPECT_EQ(batches[0]->getTechnique(), batches[1]->getTechnique());
    QxShaderParameters* parameters = batches[0]->getTechnique()->getPassStateSet(0)->getShaderParameters();
    EXPECT_EQ(parameters->getSampler(parameters->getSamplerIndex("sGradient"))->getTexture(), gradient.get());
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(techniqueOf(*part->getChild(i)->asVisual()->getModel()->getRenderBatches()[0]), "none") << i;

    QxUpdateVisitor update(host.mTags, &host.mCamera);
    update.setCullingEnabled(false);
    // Uniforms are written during this traversal, so they must be read after a call to frame().
    // Culling is off, so the visuals are visited wherever the host's camera looks.
    auto frame = [&] {
        update.beginFrame();
        layer->getNode()->accept(update);
    };
    frame();
    for (const auto& batch : batches) {
        EXPECT_EQ(floats(passValue(*batch, "uSpots[0]")), (std::vector<float>{1, 2, 0}));
        EXPECT_EQ(floats(passValue(*batch, "uSpots[1]")), (std::vector<float>{3, 4, 0}));
    }
    // The version is kept to tell later whether the value was written again.
    const int32_t version = passValue(*batches[0], "uSpots[0]")->getVersion();

    // Only the third component of s1 changes, from 0 to 0.75; its position and all of s2 must stay
    // the same.
    layer->getNode()->getAnimationTarget("s1.val")->setValue(QxAnimationValue::fromFloat(0.75f));
    frame();
    for (const auto& batch : batches) {
        EXPECT_EQ(floats(passValue(*batch, "uSpots[0]")), (std::vector<float>{1, 2, 0.75f}));
        EXPECT_EQ(floats(passValue(*batch, "uSpots[1]")), (std::vector<float>{3, 4, 0}));
    }
    const int32_t changed = passValue(*batches[0], "uSpots[0]")->getVersion();
    EXPECT_GT(changed, version);
    // The technique's own values are untouched.
    QxShaderParameters* shared = host.mTechniques.find("gradient_2")->getPassStateSet(0)->getShaderParameters();
    EXPECT_EQ(floats(shared->getValue(0)), (std::vector<float>{0, 0, 0}));

    frame(); // nothing changed: nothing written
    // Comparing the floats would not reveal a rewrite of equal numbers, but the version does.
    EXPECT_EQ(passValue(*batches[0], "uSpots[0]")->getVersion(), changed);
}
