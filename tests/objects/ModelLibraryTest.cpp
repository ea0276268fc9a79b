/*
 * Builds small models in memory, saves them as archives in a temporary bundle, loads them into the
 * model library as prototypes and checks the instances placed from them. The fixture holds the
 * folder tree and the host that supplies techniques, textures, tags and render bins. The order
 * matters: archives are written first, then an XML list naming them is loaded, and only then can
 * an id be instantiated. Several tests compare the prototype before and after placing, since
 * instances must not write through to what they were made from. The texture animation test stands
 * apart and only parses text.
 */
#include "support/LayerTestHost.h"
#include "support/TempDir.h"

#include "animation/QxAnimationContext.h"
#include "animation/QxEngineAnimation.h"
#include "application/loading/QxModelNodeDescription.h"
#include "objects/QxQueryContext.h"
#include "renderbins/QxRenderContext.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxLightingState.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxNode.h"
#include "textures/QxTexture2D.h"
#include "transforms/QxTransform.h"
#include "xml/QxXmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Attributes = QxLayerNodeAttributes;

// A layer host that also has the scene's lighting, which "eLight" models take over.
class ModelHost : public LayerTestHost
{
public:
    ModelHost()
    {
        // Enabled here, so that a pass that takes over this state can be told from one without
        // lighting, which the tests count as disabled.
        mLighting = new QxLightingState();
        mLighting->setEnabled(true);
        // The triangles are built with an untextured technique. This one provides the sampler and
        // the matrix parameter that the texture test looks up on its instance.
        defineTechnique(mTechniques, "sceneTexturedWithTransform",
                        {{"uDiffuseMatrix", QxShaderValue::eCT_Float4x4}}, {"sDiffuse"});
    }
    // Returns a bare pointer, which stays valid as long as the host holds its reference.
    QxLightingState* getLightingState() const override { return mLighting.get(); }

    QxRefPtr<QxLightingState> mLighting;
};

// A visual of one triangle batch in "P3fN3f", the batch drawn with a technique of the host.
QxRefPtr<QxVisual> triangle(ModelHost& host, const std::vector<float>& positionsAndNormals)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fN3f"));
    // A vertex is six floats, three for position and three for normal, so 18 floats give 3
    // vertices. The input length must be a multiple of six: the count rounds down, while the copy
    // below takes every float.
    const int count = int(positionsAndNormals.size() / 6);
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), count, QxGraphicsBuffer::eUsageStatic));
    std::memcpy(vertices->getData()->getData(), positionsAndNormals.data(), positionsAndNormals.size() * 4);
    // There is no index buffer, so the vertices form triangles in the order they are stored.
    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr));
    QxRefPtr<QxRenderingTechniqueInstance> technique(host.mTechniques.createInstance("sceneColoredWithTransform"));
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch(geometry.get(), technique.get()));
    return QxRefPtr<QxVisual>(new QxVisual(model.get()));
}

// The corners are (0, 0, 0), (1, 0, 0) and (0, 1, 0), each with the normal (0, 0, 1).
const std::vector<float> mscTriangle = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};

// Assumes the six-float layout of the test triangles. The result is a copy, so it can serve as a
// snapshot to compare with the batch later.
std::vector<float> vertexFloats(const QxRenderBatch& batch)
{
    const QxVertexBuffer* vertices = batch.getGeometry()->getVertexBuffer();
    const float* data = reinterpret_cast<const float*>(vertices->getData()->getData());
    return std::vector<float>(data, data + vertices->getNbVertices() * 6);
}

// Throws through at() when there is no visual or batch, which fails the test instead of reading
// past the end. The reference points into the model under root, so the caller must keep root alive
// while using it.
QxRenderBatch& firstBatch(QxSpatial& root)
{
    QxCollectVisitor collect;
    root.accept(collect);
    return *collect.getVisuals().at(0)->getModel()->getRenderBatches().at(0);
}

QxStateSet& firstPass(QxRenderBatch& batch)
{
    return *batch.getTechnique()->getPassStateSet(0);
}

class ModelLibraryTest : public ::testing::Test
{
protected:
    ModelLibraryTest()
    {
        std::filesystem::create_directories(dir.file("bundle/data"));
        std::filesystem::create_directories(dir.file("bundle/models"));
        std::filesystem::create_directories(dir.file("outside"));
        // The fixture writes no such configuration file. Its path is what makes the bundle folder
        // the base for the resource names in the tests.
        qxResolveResourcePath(host.mConfig, dir.file("bundle") + "/qx_config.xml");
    }

    // The prototype "chair": a node holding one triangle visual, in the data folder.
    void writeChair()
    {
        QxRefPtr<QxNode> node(new QxNode());
        node->addChild(triangle(host, mscTriangle).get());
        // A failed ASSERT here ends this helper but not the test that called it.
        ASSERT_TRUE(host.manager().saveFile(node.get(), dir.file("bundle/data/chair.bin"), "bin"));
        load(R"(<models><model id="chair" resource="chair.bin"/></models>)");
        ASSERT_NE(library().getPrototype("chair"), nullptr);
    }

    void load(const std::string& xml)
    {
        QxXmlDocument models(xml);
        // The second argument is the group the models belong to, and unload() removes models by
        // that same name.
        library().load(models, "config");
    }

    QxModelManager& library() { return *host.getModelManager(); }

    // The attributes are a mask in which each flag's enum value is a bit position, as in 1 <<
    // eFlatten. The result is null when no prototype has the given id.
    QxRefPtr<QxSpatial> place(const std::string& resource, int attributes, const std::string& transform = "")
    {
        Attributes description;
        description.mResource = resource;
        description.mAttributes = attributes;
        description.mTransform = transform;
        return library().instantiate(description);
    }

    // Declared before the host, so it is created first and destroyed last: the folder object
    // outlives the host that uses its paths.
    TempDir dir;
    ModelHost host;
};

} // namespace

// Names with a folder are read from the configuration's folder, plain ones from its data folder; a name that
// climbs with "..", even back into the bundle, and an absolute one are refused. Garbage files are skipped,
// a bare model becomes a visual, and an id seen twice keeps its first prototype.
TEST_F(ModelLibraryTest, LoadsWhatTheBundleHoldsOnce)
{
    QxRefPtr<QxNode> node(new QxNode());
    node->addChild(triangle(host, mscTriangle).get());
    // The file outside the bundle is a valid archive like the others, so if its entries do not
    // load, the path is the reason and not the content.
    for (const char* path : {"bundle/data/plain.bin", "bundle/models/nested.bin", "outside/escaped.bin"})
        ASSERT_TRUE(host.manager().saveFile(node.get(), dir.file(path), "bin"));
    QxRefPtr<QxVisual> bare = triangle(host, mscTriangle);
    // Saves the model alone, without a visual around it, to exercise the case where the library
    // has to supply one.
    ASSERT_TRUE(host.manager().saveFile(bare->getModel(), dir.file("bundle/data/bare.bin"), "bin"));
    dir.write("bundle/data/garbage.bin", "not an archive at all");

    // The last entry repeats the id "plain" with a file of another kind. The kind of the
    // prototype, node or visual, therefore tells which of the two files was kept.
    load(R"(<models>
              <model id="plain" resource="plain.bin"/>
              <model id="nested" resource="models/nested.bin"/>
              <model id="bare" resource="bare.bin"/>
              <model id="garbage" resource="garbage.bin"/>
              <model id="missing" resource="missing.bin"/>
              <model id="climbs" resource="../outside/escaped.bin"/>
              <model id="climbsBack" resource="models/../data/plain.bin"/>
              <model id="absolute" resource=")" +
         dir.file("outside/escaped.bin") + R"("/>
              <model id="plain" resource="bare.bin"/>
            </models>)");

    struct Case
    {
        const char* id;
        bool loaded;
    };
    const Case cases[] = {{"plain", true},    {"nested", true},  {"bare", true},        {"garbage", false},
                          {"missing", false}, {"climbs", false}, {"climbsBack", false}, {"absolute", false}};
    for (const Case& c : cases)
        EXPECT_EQ(library().getPrototype(c.id) != nullptr, c.loaded) << c.id;
    // Nine entries leave three models: five are not loaded and the repeated id adds none.
    EXPECT_EQ(library().getModelCount(), 3u);
    EXPECT_NE(library().getPrototype("plain")->asNode(), nullptr) << "the first file under the id stays";
    EXPECT_NE(library().getPrototype("bare")->asVisual(), nullptr);

    // Unloading a group that owns none of these models must leave them all in place.
    library().unload("dataset");
    EXPECT_EQ(library().getModelCount(), 3u);
    library().unload("config");
    EXPECT_EQ(library().getModelCount(), 0u);
}

// Each flag changes the instance's first pass as listed, and never the prototype's.
TEST_F(ModelLibraryTest, AttributesDressTheInstanceNotThePrototype)
{
    writeChair();
    // The reference stays usable through the test because the library keeps the prototype, so the
    // same batch can be examined after all instances were made.
    QxRenderBatch& prototypeBatch = firstBatch(*library().getPrototype("chair"));
    auto bit = [](int attribute) { return 1 << attribute; };
    struct Case
    {
        int attributes;
        bool cullEnabled;
        bool depthEnabled;
        bool depthWritable;
        bool lightingEnabled;
    };
    // The first row is the baseline without flags. With both lighting flags set the lighting stays
    // on, so eLight prevails over eNoLight.
    const Case cases[] = {
        {0, true, true, true, false},
        {bit(Attributes::eNoCullFace), false, true, true, false},
        {bit(Attributes::eNoDepthTest), true, false, true, false},
        {bit(Attributes::eNoDepthMask), true, true, false, false},
        // Each pass assigns the whole depth state: the later one wins.
        {bit(Attributes::eNoDepthTest) | bit(Attributes::eNoDepthMask), true, true, false, false},
        {bit(Attributes::eLight), true, true, true, true},
        {bit(Attributes::eLight) | bit(Attributes::eNoLight), true, true, true, true},
        {bit(Attributes::eNoLight), true, true, true, false},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxSpatial> instance = place("chair", c.attributes);
        ASSERT_NE(instance, nullptr);
        QxStateSet& pass = firstPass(firstBatch(*instance));
        const QxCullState* cull = pass.getCullState();
        const QxDepthState* depth = pass.getDepthState();
        const QxLightingState* lighting = pass.getLightingState();
        // A pass without a state of its own kind counts as the default: culling on, depth test and
        // depth writes on, lighting off.
        EXPECT_EQ(cull ? cull->isEnabled() : true, c.cullEnabled) << c.attributes;
        EXPECT_EQ(depth ? depth->isEnabled() : true, c.depthEnabled) << c.attributes;
        EXPECT_EQ(depth ? depth->isWritable() : true, c.depthWritable) << c.attributes;
        EXPECT_EQ(lighting ? lighting->isEnabled() : false, c.lightingEnabled) << c.attributes;
    }
    // Checked after all the placements. Asking for own states is stricter than reading values,
    // since it would also catch a state that was added with default settings.
    QxStateSet& prototypePass = firstPass(prototypeBatch);
    EXPECT_FALSE(prototypePass.hasOwnCullState());
    EXPECT_FALSE(prototypePass.hasOwnDepthState());
    EXPECT_FALSE(prototypePass.hasOwnLightingState());

    // Sorted drawing, bobbing and billboarding.
    Attributes sorted;
    sorted.mResource = "chair";
    sorted.mAttributes =
        bit(Attributes::eUsesSortedList) | bit(Attributes::eAnimation) | bit(Attributes::eBillboard);
    sorted.mZIndex = 7;
    sorted.mAnimation = QxVec4f(0, 0, 1, 2);
    sorted.mId = "chair-1";
    QxRefPtr<QxSpatial> instance = library().instantiate(sorted);
    QxCollectVisitor collect;
    instance->accept(collect);
    QxVisual& visual = *collect.getVisuals().at(0);
    ASSERT_NE(visual.getRenderContext(), nullptr);
    EXPECT_EQ(visual.getRenderContext()->getRenderBin(), host.mBins.getBin("transparent"));
    EXPECT_EQ(visual.getZIndex(), 7);
    // The count is exact: with bobbing and billboarding both requested, the root itself carries
    // one update callback.
    EXPECT_EQ(instance->getUpdateCallbacks().size(), 1u);
    EXPECT_TRUE(instance->hasTag(host.mTags.getOrCreateTag("qxmodel")));
    EXPECT_TRUE(instance->hasTag(host.mTags.getOrCreateTag("notifypoiselectedonclick")));
    EXPECT_NE(visual.getContext(host.mTags.getOrCreateTag("pickable")), nullptr);
    const QxSpatialContext* query = instance->getContext(host.mTags.getOrCreateTag("query"));
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->asQueryContext(), nullptr);
    EXPECT_EQ(query->asQueryContext()->getAttributes().at("ID"), "chair-1");
    // This description sets no id, and its query context still has two attributes. The count is
    // exact, so adding an attribute to that context means changing it here too.
    EXPECT_EQ(place("chair", 0)
                  ->getContext(host.mTags.getOrCreateTag("query"))
                  ->asQueryContext()
                  ->getAttributes()
                  .size(),
              2u);
    // An id that was not loaded gives a null instance, not an error.
    EXPECT_EQ(place("table", 0), nullptr);
}

// The last texture entry with a channel of 0 or more wins; a texture matrix reaches "uDiffuseMatrix".
TEST_F(ModelLibraryTest, TexturesAndTextureMatrixReachTheInstanceOnly)
{
    writeChair();
    QxRefPtr<QxGraphicsTexture> first(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "a.png"));
    QxRefPtr<QxGraphicsTexture> second(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "b.png"));
    // Both textures must be registered before the model is instantiated, because the description
    // refers to them by name. No image files are written, as only the identity of the texture
    // object is compared.
    host.mTextures.addTexture("first", first.get(), "config");
    host.mTextures.addTexture("second", second.get(), "config");
    Attributes description;
    description.mResource = "chair";
    // The second entry wins over the first because it comes later with a valid channel, and the -1
    // entry after it does not count. The sampler must therefore hold b.png.
    description.mTextures = {{"first", 0}, {"second", 1}, {"first", -1}, {"", 0}};
    description.mTextureMatrix = "scale(2,3,1)";
    QxRefPtr<QxSpatial> instance = library().instantiate(description);
    QxRenderBatch& batch = firstBatch(*instance);
    QxShaderParameters* parameters = firstPass(batch).getShaderParameters();
    ASSERT_NE(parameters, nullptr);
    // The index must be checked before use, since a negative one means the technique has no such
    // sampler.
    const int unit = parameters->getSamplerIndex("sDiffuse");
    ASSERT_GE(unit, 0);
    EXPECT_EQ(parameters->getSampler(unit)->getTexture(), second.get());
    const float* matrix = reinterpret_cast<const float*>(passValue(batch, "uDiffuseMatrix")->getData());
    // Elements 0 and 5 are the x and y scales on the diagonal, which sit at the same places in row
    // and column order.
    EXPECT_FLOAT_EQ(matrix[0], 2.0f);
    EXPECT_FLOAT_EQ(matrix[5], 3.0f);
    QxRenderBatch& prototype = firstBatch(*library().getPrototype("chair"));
    EXPECT_NE(prototype.getTechnique(), batch.getTechnique());
    // Giving the instance a texture replaced its technique, while the prototype must still use the
    // one it was saved with.
    EXPECT_EQ(prototype.getTechnique()->getTechnique(), host.mTechniques.find("sceneColoredWithTransform"));
}

TEST(ModelTextureAnimation, ParsesModeAndArguments)
{
    struct Case
    {
        const char* text;
        // 1 is timetranslate, 2 sinscale and 3 sintranslate, while 0 means that no known mode was
        // found.
        int mode;
        float period;
        QxVec3f vector;
    };
    // The first argument is the period and the next three the vector. Too few arguments keep the
    // mode but leave both at zero, and a missing closing bracket is tolerated. In the row with two
    // modes, timetranslate sets the mode, yet the values are the 1s from the first bracket.
    const Case cases[] = {
        {"sinscale(2, 1, 1, 0)", 2, 2.0f, QxVec3f(1, 1, 0)},
        {"sinscale(2,1)", 2, 0.0f, QxVec3f(0, 0, 0)},
        {"timetranslate(4,0.5,0,0)", 1, 4.0f, QxVec3f(0.5f, 0, 0)},
        {"sintranslate(1,0,2,0", 3, 1.0f, QxVec3f(0, 2, 0)},
        // Found anywhere in the text, the first listed mode first.
        {"x sinscale(1,1,1,1) timetranslate(3,3,3,3)", 1, 1.0f, QxVec3f(1, 1, 1)},
        {"bounce(1,2,3,4)", 0, 0.0f, QxVec3f(0, 0, 0)},
        {"", 0, 0.0f, QxVec3f(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const QxModelManager::TextureAnimation animation = QxModelManager::parseTextureAnimation(c.text);
        EXPECT_EQ(animation.mMode, c.mode) << c.text;
        EXPECT_FLOAT_EQ(animation.mPeriod, c.period) << c.text;
        EXPECT_EQ(animation.mVector, c.vector) << c.text;
    }
}

// "*" lists every animation, "**" makes them ping-pong and "***" loop; named ones keep their loop mode. The
// listed animations start.
TEST_F(ModelLibraryTest, StartupAnimationsChooseTheirLoop)
{
    QxRefPtr<QxNode> node(new QxNode());
    node->addChild(triangle(host, mscTriangle).get());
    QxRefPtr<QxAnimationContext> animations(new QxAnimationContext());
    for (const char* name : {"walk", "run", "sit"}) {
        QxRefPtr<QxEngineAnimation> animation(new QxEngineAnimation());
        animation->setDuration(1.0f);
        animations->setAnimation(name, animation.get());
    }
    // Attached before saving, so the animations reach the prototype through the archive along with
    // the node.
    node->setContext(host.mTags.getOrCreateTag("animation"), animations.get());
    ASSERT_TRUE(host.manager().saveFile(node.get(), dir.file("bundle/data/walker.bin"), "bin"));
    load(R"(<models><model id="walker" resource="walker.bin"/></models>)");
    ASSERT_NE(library().getPrototype("walker"), nullptr);

    struct Case
    {
        std::list<std::string> names;
        // Expected loop modes: 0 is the mode the animations were saved with, 1 loops and 2 plays
        // back and forth.
        int walk, run, sit;
        bool sitPlays;
    };
    // In the row that lists both "*" and "**", the ping-pong mode applies to all three. In the
    // last row "sit" is not listed, so it must stay idle.
    const Case cases[] = {
        {{"**"}, 2, 2, 2, true},      {{"***"}, 1, 1, 1, true},          {{"*"}, 0, 0, 0, true},
        {{"*", "**"}, 2, 2, 2, true}, {{"walk", "run"}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Attributes description;
        description.mResource = "walker";
        description.mStartupAnimations = c.names;
        QxRefPtr<QxSpatial> instance = library().instantiate(description);
        ASSERT_NE(instance, nullptr);
        QxSpatialContext* context = instance->getContext(host.mTags.getOrCreateTag("animation"));
        ASSERT_NE(context, nullptr);
        // The cast is unchecked and relies on the "animation" tag holding the context type
        // attached above.
        auto* placed = static_cast<QxAnimationContext*>(context);
        ASSERT_NE(placed->getAnimation("walk"), nullptr);
        EXPECT_EQ(placed->getAnimation("walk")->getLoopMode(), c.walk);
        EXPECT_EQ(placed->getAnimation("run")->getLoopMode(), c.run);
        EXPECT_EQ(placed->getAnimation("sit")->getLoopMode(), c.sit);
        // Started at once with the default cursors: every listed animation plays, the others wait.
        EXPECT_TRUE(placed->getAnimation("walk")->isPlaying());
        EXPECT_TRUE(placed->getAnimation("run")->isPlaying());
        EXPECT_EQ(placed->getAnimation("sit")->isPlaying(), c.sitPlays);
    }
    // Examined after all the cases, so a loop mode or a start that leaked from any instance would
    // show here.
    auto* prototype = static_cast<QxAnimationContext*>(
        library().getPrototype("walker")->getContext(host.mTags.getOrCreateTag("animation")));
    EXPECT_EQ(prototype->getAnimation("walk")->getLoopMode(), 0) << "the prototype's animations keep their mode";
    EXPECT_FALSE(prototype->getAnimation("walk")->isPlaying());
}

// Without eFlatten the placement is the root's transform; with it the instance draws transformed copies of
// the geometries (normals turned, not moved) and keeps the identity, while the prototype is untouched.
TEST_F(ModelLibraryTest, FlattenBakesThePlacementIntoCopies)
{
    writeChair();
    // The rotation acts first: (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). In the
    // other order the translation would be turned as well and x would end at 0.
    const std::string transform = "translate(10,0,0)*rotateZ(90)";
    QxRefPtr<QxSpatial> placed = place("chair", 0, transform);
    EXPECT_FALSE(placed->getLocalTransform().isIdentity());
    EXPECT_NEAR(placed->getLocalTransform().getTranslation()[0], 10.0f, 1e-5f);

    // Copied before the flattened instance is made, so a transform written into shared vertex data
    // would show as a difference later.
    const std::vector<float> before = vertexFloats(firstBatch(*library().getPrototype("chair")));
    QxRefPtr<QxSpatial> flat = place("chair", 1 << Attributes::eFlatten, transform);
    EXPECT_TRUE(flat->getLocalTransform().getMatrix() == QxMatrix4f());
    const std::vector<float> after = vertexFloats(firstBatch(*flat));
    // Each vertex lies where the unflattened instance draws it; the normals, turned about z, stay (0, 0, 1).
    const QxMatrix4f& m = placed->getLocalTransform().getMatrix();
    ASSERT_EQ(after.size(), before.size());
    for (size_t v = 0; v < after.size(); v += 6) {
        // The unflattened instance's matrix serves as the reference, so the baked positions are
        // checked against the library's own reading of the same transform text.
        const QxVec3f expected = QxTransform::transformPoint(m, QxVec3f(before[v], before[v + 1], before[v + 2]));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(after[v + k], expected[k], 1e-5f) << v;
            // A normal treated as a point would pick up the translation and become (10, 0, 1),
            // which this rejects.
            EXPECT_NEAR(after[v + 3 + k], k == 2 ? 1.0f : 0.0f, 1e-5f) << v;
        }
    }
    EXPECT_NEAR(after[6], 10.0f, 1e-5f) << "the second vertex, (1, 0, 0), turned onto the y axis";
    EXPECT_EQ(vertexFloats(firstBatch(*library().getPrototype("chair"))), before);
    // The temporary instance lives until the end of the full expression, long enough for
    // vertexFloats to copy its data.
    EXPECT_EQ(vertexFloats(firstBatch(*place("chair", 0))), before) << "later instances start from the prototype";
}
