#include "support/EngineArchive.h"
#include "support/Hex.h"

#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "bytearrays/QxByteArray.h"
#include "bytearrays/QxFormatedArray.h"
#include "keyframes/QxFloatKeyframeContainer.h"
#include "keyframes/QxVec2KeyframeContainer.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxSceneSerializers.h"
#include "text/QxOverlayFont.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureDescriptor.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

template <class T> T* as(const QxRefPtr<QxObject>& object)
{
    return static_cast<T*>(object.get());
}

const QxArchiveObjectNode* objectChild(const QxRefPtr<QxArchiveNode>& tree, uint32_t index)
{
    const QxArchiveNode* child = tree->asObjectNode()->getChild(index);
    return child ? child->asObjectNode() : nullptr;
}

// A list of arbitrary objects, archived as the class "QxObject": lets a test put objects side by side in
// one archive. Entries that do not read stay null.
class ProbeList : public QxObject
{
public:
    std::vector<QxRefPtr<QxObject>> mEntries;
};

void writeProbeList(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& list = static_cast<ProbeList&>(object);
    node.addValue("nbEntries", static_cast<int32_t>(list.mEntries.size()));
    for (const auto& entry : list.mEntries)
        node.addObject("entry", entry.get(), context);
}

bool readProbeList(QxObject& object, QxArchiveReadContext& context)
{
    auto& list = static_cast<ProbeList&>(object);
    int32_t count = 0;
    if (!context.readValue(count))
        return false;
    for (int32_t i = 0; i < count; ++i)
        list.mEntries.push_back(context.readObject("entry", true));
    return true;
}

const QxPropertySerializer::Layout kProbeList{"QxObject", 1, &writeProbeList, &readProbeList};

} // namespace

// The sphere of centre (1, 2, 3) and radius 0.5, written without filters through the engine's own
// serializer. "size" (94 = 20) counts every byte after the size field: id, nbChunks and the children.
TEST(SerializerRules, BoundingSphereWorkedExampleIsWrittenByteForByte)
{
    const std::string expected = "81 84 51 53 47 34 "
                                 "83 01 00 00 00 "
                                 "81 84 6E 75 6C 6C "
                                 "81 80 "
                                 "8C "
                                 "90 51 78 42 6F 75 6E 64 69 6E 67 53 70 68 65 72 65 "
                                 "81 "
                                 "94 "
                                 "81 "
                                 "82 "
                                 "86 00 00 80 3F 00 00 00 40 00 00 40 40 "
                                 "84 00 00 00 3F";
    EngineArchive archive;
    QxRefPtr<QxBoundingSphere> sphere(new QxBoundingSphere(QxVec3f(1, 2, 3), 0.5f));
    const std::string bytes = archive.writeBinary(sphere.get());
    EXPECT_EQ(hex(bytes), expected);

    QxRefPtr<QxObject> read = archive.readBinary(bytes);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getType(), QxBoundingSphere::classType());
    EXPECT_EQ(as<QxBoundingSphere>(read)->getCenter(), QxVec3f(1, 2, 3));
    EXPECT_EQ(as<QxBoundingSphere>(read)->getRadius(), 0.5f);
}

TEST(SerializerRules, LevelsSelectTheRegisteredVersions)
{
    struct Case
    {
        int level;
        const char* className;
        uint32_t expectedVersion; // 0: no serializer
    };
    const Case cases[] = {
        {0, "QxSpatial", 1},
        {1, "QxSpatial", 2},
        {0, "QxNode", 1},
        {2, "QxNode", 2},
        {0, "QxVisual", 1},
        {1, "QxRenderBatch", 2},
        {0, "QxStateSet", 1},
        {1, "QxStateSet", 2},
        {2, "QxStateSet", 3},
        {1, "QxAlphaState", 0},
        {2, "QxAlphaState", 1},
        {0, "QxMaterialState", 1},
        {1, "QxMaterialState", 2},
        {0, "QxEngineAnimation", 0},
        {1, "QxEngineAnimation", 1},
        {0, "QxFloatKeyframe", 0},
        {1, "QxVec4CubicBezier", 1},
        {0, "QxStackedTranslate", 0},
        {1, "QxStackedElement", 1},
        {1, "QxKeyframeContainer", 1},
        {0, "QxOverlayFont", 1},
        {0, "QxFormatedArray", 1},
        {2, "QxSwitch", 1},
        {0, "QxLOD", 2},
        {2, "QxGraphicsTexture", 0},
    };
    for (const Case& c : cases) {
        EngineArchive archive(c.level);
        QxRefPtr<QxArchiveNode> node = archive.mClasses.create(c.className, "x", 0);
        EXPECT_EQ(node ? node->getVersion() : 0u, c.expectedVersion) << c.className << " at level " << c.level;
    }
    // Object creators do not depend on the level; the parent-only classes have none.
    EngineArchive archive(0);
    for (const char* name :
         {"QxAlphaState", "QxVec4CubicBezierKeyframeContainer", "QxStackedMatrix", "QxOverlayFont", "QxSwitch"})
        EXPECT_TRUE(archive.mCreators.contains(name)) << name;
    for (const char* name : {"QxKeyframeContainer", "QxStackedElement", "QxSpatialLayout", "QxBound"})
        EXPECT_FALSE(archive.mCreators.contains(name)) << name;
}

// A serializer accepts objects of its class and of derived classes; the keyframe family only objects of
// exactly its class. A refused object writes nothing and does not read.
TEST(SerializerRules, SerializersRefuseObjectsOfOtherClasses)
{
    struct Case
    {
        const char* serializer;
        QxRefPtr<QxObject> object;
        bool accepted;
    };
    const Case cases[] = {
        {"QxNode", new QxSpatial(), false},
        {"QxSpatial", new QxNode(), true},
        {"QxBoundingBox", new QxBoundingSphere(), false},
        {"QxFloatKeyframeContainer", new QxVec2KeyframeContainer(), false},
        {"QxFloatKeyframe", new QxVec2Keyframe(), false},
        {"QxKeyframe", new QxFloatKeyframe(), true},
        {"QxFloatKeyframeContainer", new QxFloatKeyframeContainer(), true},
    };
    EngineArchive archive;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serializer);
        QxRefPtr<QxArchiveObjectNode> node = archive.node(c.serializer);
        QxArchiveWriteContext writing(&archive.mClasses, &archive.mTags);
        node->serialize(c.object.get(), writing);
        EXPECT_EQ(node->getChildCount() > 0, c.accepted);
        QxArchiveReadContext reading(&archive.mCreators, node.get(), nullptr);
        reading.setTagMap(&archive.mTags);
        EXPECT_EQ(reading.readInto("x", c.object.get()), c.accepted);
    }
}

TEST(SerializerRules, OlderAndNewerLayoutsReadThroughTheRegisteredVersions)
{
    EngineArchive current;

    // Version 1 of a group: the spatial properties flattened into its node, and no name.
    EngineArchive old(0);
    QxRefPtr<QxNode> group(new QxNode());
    group->setName("old");
    group->editLocalTransform().setTranslation(QxVec3f(0, 0, 4));
    QxRefPtr<QxSpatial> leaf(new QxSpatial());
    leaf->setName("leaf");
    group->addChild(leaf.get());
    QxRefPtr<QxArchiveNode> oldTree = old.toTree(group.get());
    EXPECT_EQ(oldTree->getVersion(), 1u);
    EXPECT_EQ(oldTree->asObjectNode()->getChild(0)->getTypeName(), "Bool");
    QxRefPtr<QxObject> read = current.readBinary(old.writeBinary(group.get()));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getType(), QxNode::classType());
    EXPECT_EQ(as<QxNode>(read)->getName(), "");
    EXPECT_EQ(as<QxNode>(read)->getLocalTransform().getTranslation(), QxVec3f(0, 0, 4));
    ASSERT_EQ(as<QxNode>(read)->getNumChildren(), 1u);
    EXPECT_EQ(as<QxNode>(read)->getChild(0)->getParent(), read.get());

    // Today's form: a nested "super" of the newest spatial version, with object id 0.
    QxRefPtr<QxArchiveNode> tree = current.toTree(group.get());
    const QxArchiveObjectNode* super = objectChild(tree, 0);
    ASSERT_TRUE(super);
    EXPECT_EQ(super->getName(), "super");
    EXPECT_EQ(super->getTypeName(), "QxSpatial");
    EXPECT_EQ(super->getVersion(), 2u);
    EXPECT_EQ(super->getObjectId(), 0u);
    EXPECT_EQ(tree->asObjectNode()->getChild(1)->getName(), "nbChildren");

    // A spatial recorded with a version nobody registered is read by the newest one.
    EngineArchive future;
    QxPropertySerializer::Layout version3 = QxSceneSerializers::mscSpatialV2;
    version3.mVersion = 3;
    QxPropertySerializer::registerLayout(future.mClasses, version3);
    QxRefPtr<QxSpatial> spatial(new QxSpatial());
    spatial->setName("from the future");
    spatial->setWorldTransformDirty(false, false);
    spatial->setWorldBoundDirty(false, false);
    spatial->setUpdateBoundDirty(false);
    EXPECT_EQ(future.toTree(spatial.get())->getVersion(), 3u);
    read = current.readBinary(future.writeBinary(spatial.get()));
    ASSERT_TRUE(read);
    EXPECT_EQ(as<QxSpatial>(read)->getName(), "from the future");
    EXPECT_FALSE(as<QxSpatial>(read)->isWorldTransformDirty());
    EXPECT_FALSE(as<QxSpatial>(read)->isWorldBoundDirty());
    EXPECT_FALSE(as<QxSpatial>(read)->isUpdateBoundDirty());
    EXPECT_TRUE(as<QxSpatial>(read)->isLocalBoundDirty());
}

// Inside the tag loop a "tag" that is not a String still counts as one of the announced tags, and a
// "hasContext" that is not a Bool counts as false; tags come back by name in the reader's tag map.
TEST(SerializerRules, TagLoopPassesOverMistypedEntries)
{
    EngineArchive archive;
    QxRefPtr<QxSpatial> spatial(new QxSpatial());
    QxRefPtr<QxArchiveNode> tree = archive.toTree(spatial.get());
    auto& children = const_cast<std::vector<QxRefPtr<QxArchiveNode>>&>(tree->asObjectNode()->getChildren());
    ASSERT_EQ(children.back()->getName(), "nbTags");
    children.back() = new QxArchiveValue<int32_t>("nbTags", 3);
    children.emplace_back(new QxArchiveValue<int32_t>("tag", 5));
    children.emplace_back(new QxArchiveValue<std::string>("tag", "layer"));
    children.emplace_back(new QxArchiveValue<int32_t>("hasContext", 1));
    children.emplace_back(new QxArchiveValue<std::string>("tag", "hosted"));
    children.emplace_back(new QxArchiveValue<bool>("hasContext", false));

    QxRefPtr<QxObject> read = archive.fromTree(tree.get());
    ASSERT_TRUE(read);
    const QxSpatial& back = *as<QxSpatial>(read);
    EXPECT_EQ(back.getTags().size(), 2u);
    EXPECT_TRUE(back.hasTag(archive.mTags.findTag("layer")));
    EXPECT_TRUE(back.hasTag(archive.mTags.findTag("hosted")));
    EXPECT_FALSE(back.hasContext(archive.mTags.findTag("layer")));
}

// Version 2 archives the scale only for a rotation-and-scale transform; version 1 always.
TEST(SerializerRules, TransformScaleIsOptionalFromVersionTwo)
{
    struct Case
    {
        int level;
        bool general;
        uint32_t expectedChildren;
    };
    const Case cases[] = {{2, false, 6}, {2, true, 5}, {0, true, 6}, {0, false, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.general ? " general" : " RS"));
        EngineArchive archive(c.level);
        QxRefPtr<QxTransform> transform(new QxTransform());
        transform->setScale(QxVec3f(1, 2, 3));
        transform->setTranslation(QxVec3f(4, 5, 6));
        if (c.general) {
            QxMatrix4f shear;
            shear[8] = 0.25f;
            transform->setMatrix(shear);
        }
        EXPECT_EQ(archive.toTree(transform.get())->asObjectNode()->getChildCount(), c.expectedChildren);
        QxRefPtr<QxObject> read = archive.readBinary(archive.writeBinary(transform.get()));
        ASSERT_TRUE(read);
        const QxTransform& back = *as<QxTransform>(read);
        EXPECT_EQ(back.isRSMatrix(), !c.general);
        EXPECT_EQ(back.getMatrix(), transform->getMatrix());
        EXPECT_EQ(back.getTranslation(), QxVec3f(4, 5, 6));
        EXPECT_EQ(back.getScale(), c.expectedChildren == 6 ? QxVec3f(1, 2, 3) : QxVec3f(1, 1, 1));
    }
}

// State sets archive the state each kind resolves to through the chain of linked sets; read back, the set
// owns every state and has no parent. Which kinds travel depends on the version.
TEST(SerializerRules, StateSetsArchiveTheirEffectiveStates)
{
    QxRefPtr<QxStateSet> parent(new QxStateSet());
    parent->editMaterialState()->setDiffuse(QxVec4f(0, 1, 0, 1));
    parent->editAlphaState()->setEnabled(true);
    parent->editAlphaState()->setReference(0.5f);
    QxRefPtr<QxStateSet> child(new QxStateSet(*parent));
    child->editBlendState()->setEnabled(true);

    struct Case
    {
        int level;
        uint32_t expectedChildren;
        bool blend;
        bool alpha;
    };
    for (const Case& c : {Case{0, 2, false, false}, Case{1, 4, true, false}, Case{2, 6, true, true}}) {
        SCOPED_TRACE(c.level);
        EngineArchive archive(c.level);
        EXPECT_EQ(archive.toTree(child.get())->asObjectNode()->getChildCount(), c.expectedChildren);
        QxRefPtr<QxObject> read = archive.readBinary(archive.writeBinary(child.get()));
        ASSERT_TRUE(read);
        const QxStateSet& set = *as<QxStateSet>(read);
        EXPECT_FALSE(set.getParent());
        ASSERT_TRUE(set.getMaterialState());
        EXPECT_NE(set.getMaterialState(), parent->getMaterialState());
        EXPECT_EQ(set.getMaterialState()->getDiffuse(), QxVec4f(0, 1, 0, 1));
        EXPECT_EQ(set.getBlendState() && set.getBlendState()->isEnabled(), c.blend);
        EXPECT_EQ(set.getAlphaState() != nullptr, c.alpha);
        if (c.alpha) {
            EXPECT_EQ(*set.getAlphaState(), *parent->getAlphaState());
        }
    }

    // A state of another class in a state's place fails the read; a false flag leaves the kind out.
    EngineArchive archive;
    QxArchiveWriteContext writing(&archive.mClasses, &archive.mTags);
    QxRefPtr<QxBlendState> blend(new QxBlendState());
    QxRefPtr<QxArchiveObjectNode> wrongAlpha = archive.node("QxStateSet", 3);
    wrongAlpha->addValue("hasMaterialState", false);
    wrongAlpha->addValue("hasBlendState", false);
    wrongAlpha->addValue("hasAlphaState", true);
    wrongAlpha->addChild(writing.createObjectNode("alphaState", blend.get()));
    EXPECT_FALSE(archive.fromTree(wrongAlpha.get()));
    QxRefPtr<QxArchiveObjectNode> blendOnly = archive.node("QxStateSet", 2);
    blendOnly->addValue("hasMaterialState", false);
    blendOnly->addValue("hasBlendState", true);
    QxArchiveWriteContext another(&archive.mClasses, &archive.mTags);
    blendOnly->addChild(another.createObjectNode("blendState", blend.get()));
    QxRefPtr<QxObject> read = archive.fromTree(blendOnly.get());
    ASSERT_TRUE(read);
    EXPECT_FALSE(as<QxStateSet>(read)->getMaterialState());
    EXPECT_TRUE(as<QxStateSet>(read)->getBlendState());
}

// Render states, lights, fonts and texture descriptors that no scene above carries.
TEST(SerializerRules, RenderStatesFontsAndDescriptorsRoundTrip)
{
    EngineArchive archive;

    QxRefPtr<QxLightingState> lighting(new QxLightingState());
    lighting->setEnabled(true);
    lighting->setAmbientIntensity(QxVec4f(1, 1, 1, 1));
    QxRefPtr<QxLightState> spot(new QxLightState());
    spot->setEnabled(true);
    spot->setPosition(QxVec4f(1, 2, 3, 1));
    spot->setDirection(QxVec3f(0, 0, 1));
    spot->setCutoff(30.0f);
    spot->setQuadAtt(0.125f);
    spot->setSpecular(QxVec4f(0.5f, 0.5f, 0.5f, 1));
    lighting->setLight(0, spot.get());
    lighting->setLight(2, spot.get());
    QxRefPtr<QxObject> read = archive.readBinary(archive.writeBinary(lighting.get()));
    ASSERT_TRUE(read);
    const QxLightingState& lights = *as<QxLightingState>(read);
    EXPECT_TRUE(lights.isEnabled());
    // Not archived: the default comes back.
    EXPECT_EQ(lights.getAmbientIntensity(), QxVec4f(0.2f, 0.2f, 0.2f, 1));
    ASSERT_EQ(lights.getNumLights(), 3);
    // One light in two slots is written once; the empty slot between them reads as an unlit light.
    EXPECT_EQ(lights.getLight(0), lights.getLight(2));
    ASSERT_TRUE(lights.getLight(1));
    EXPECT_FALSE(lights.getLight(1)->isEnabled());
    const QxLightState& light = *lights.getLight(0);
    EXPECT_TRUE(light.isEnabled());
    EXPECT_EQ(light.getPosition(), QxVec4f(1, 2, 3, 1));
    EXPECT_EQ(light.getDirection(), QxVec3f(0, 0, 1));
    EXPECT_EQ(light.getCutoff(), 30.0f);
    EXPECT_EQ(light.getQuadAtt(), 0.125f);
    EXPECT_EQ(light.getConstAtt(), 1.0f);
    EXPECT_EQ(light.getSpecular(), QxVec4f(0.5f, 0.5f, 0.5f, 1));

    QxRefPtr<QxOverlayFont> font(new QxOverlayFont());
    unsigned char png[5] = {0x89, 'P', 'N', 'G', 0};
    font->setTextureFile(new QxByteArray(5, 1, png, false));
    font->setGlyphCoord(65, 3, 0.25f, 0.75f);
    font->setGlyphCoord(255, 0, 1.0f, 0.5f);
    font->setGlyphWidth(200, 0.0625f);
    font->setScaleX(3.0f);
    EXPECT_EQ(archive.toTree(font.get())->asObjectNode()->getChildCount(), 1u + 2048u + 256u);
    read = archive.readXml(archive.writeXml(font.get()));
    ASSERT_TRUE(read);
    const QxOverlayFont& glyphs = *as<QxOverlayFont>(read);
    ASSERT_TRUE(glyphs.getTextureFile());
    ASSERT_EQ(glyphs.getTextureFile()->getNbElements(), 5);
    EXPECT_EQ(std::memcmp(glyphs.getTextureFile()->getData(), png, 5), 0);
    EXPECT_EQ(glyphs.getGlyphU(65, 3), 0.25f);
    EXPECT_EQ(glyphs.getGlyphV(65, 3), 0.75f);
    EXPECT_EQ(glyphs.getGlyphU(255, 0), 1.0f);
    EXPECT_EQ(glyphs.getGlyphWidth(200), 0.0625f);
    EXPECT_EQ(glyphs.getGlyphWidth(199), 0.0f);
    EXPECT_EQ(glyphs.getScaleX(), 1.0f);
    // Without any image the first child is already a coordinate.
    font->setTextureFile(nullptr);
    read = archive.readBinary(archive.writeBinary(font.get()));
    ASSERT_TRUE(read);
    EXPECT_FALSE(as<QxOverlayFont>(read)->getTextureFile());
    EXPECT_EQ(as<QxOverlayFont>(read)->getGlyphV(65, 3), 0.75f);

    // An inline file is read at save time and decoded when read back: bytes that are no image give a
    // texture without pixels (the renderers draw it with their null texture).
    const std::string path = testing::TempDir() + "inline-texture.png";
    const std::string fileBytes("\x89PNG\r\n\x1a\n-not-really-an-image", 29);
    std::ofstream(path, std::ios::binary) << fileBytes;
    QxRefPtr<QxTextureDescriptor> inlined(new QxTextureDescriptor());
    inlined->setSaveMode(QxTextureDescriptor::eSaveInlineFile);
    inlined->setFileName(path);
    read = archive.readBinary(archive.writeBinary(inlined.get()));
    ASSERT_TRUE(read);
    inlined = as<QxTextureDescriptor>(read);
    EXPECT_EQ(inlined->getFileName(), "");
    const QxGraphicsTexture* texture = inlined->getTexture();
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->hasPixels());
    EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eFormatEncoded);
    EXPECT_TRUE(texture->isAutoMipmap());
    std::remove(path.c_str());
}

// Archives are outside input: counts, sizes and shared objects that lie must fail the object (or be
// bounded by what the archive holds), never crash, spin or allocate what the archive does not carry.
TEST(SerializerRules, LyingPropertiesFailCleanly)
{
    EngineArchive archive;
    QxPropertySerializer::registerLayout(archive.mClasses, kProbeList);
    qxRegisterCreator<ProbeList>(archive.mCreators, "QxObject");

    QxRefPtr<QxSpatial> spatial(new QxSpatial());
    spatial->setTag(archive.mTags.getOrCreateTag("layer"), true);
    QxRefPtr<QxNode> group(new QxNode());
    group->addChild(new QxSpatial());
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch());

    // Replaces the value child at `index` of a written tree.
    auto patched = [&](QxObject* object, uint32_t index, QxArchiveNode* value) {
        QxRefPtr<QxArchiveNode> tree = archive.toTree(object);
        auto& children = const_cast<std::vector<QxRefPtr<QxArchiveNode>>&>(tree->asObjectNode()->getChildren());
        children[index] = value;
        return tree;
    };
    // Spatial version 2 children: name, 3 x (flag, bound), world transform flag, hasLocalTransform, nbTags.
    const uint32_t localBound = 2;
    const uint32_t nbTags = 9;

    struct Case
    {
        const char* what;
        std::function<QxRefPtr<QxArchiveNode>()> tree;
        std::function<void(const QxRefPtr<QxObject>&)> check; // null: the object must not read
    };
    const Case cases[] = {
        {"a bound that is an Int",
         [&] { return patched(spatial.get(), localBound, new QxArchiveValue<int32_t>("x", 1)); }, nullptr},
        {"more tags than children",
         [&] { return patched(spatial.get(), nbTags, new QxArchiveValue<int32_t>("nbTags", INT_MAX)); }, nullptr},
        {"more children than the group holds",
         [&] { return patched(group.get(), 1, new QxArchiveValue<int32_t>("nbChildren", INT_MAX)); },
         [](const QxRefPtr<QxObject>& read) { EXPECT_EQ(as<QxNode>(read)->getNumChildren(), 1u); }},
        {"more batches than the model holds",
         [&] { return patched(model.get(), 0, new QxArchiveValue<int32_t>("renderBatchCount", INT_MAX)); },
         [](const QxRefPtr<QxObject>& read) { EXPECT_LE(as<QxModel>(read)->getRenderBatches().size(), 2u); }},
        {"more lights than slots",
         [&] {
             QxRefPtr<QxArchiveObjectNode> node = archive.node("QxLightingState");
             node->addValue("enabled", true);
             node->addValue("numLights", 7);
             QxArchiveWriteContext writing(&archive.mClasses, &archive.mTags);
             for (int i = 0; i < 7; ++i)
                 node->addChild(
                     writing.createObjectNode("light", QxRefPtr<QxLightState>(new QxLightState()).get()));
             return QxRefPtr<QxArchiveNode>(node.get());
         },
         nullptr},
        {"vertex data shorter than the format says",
         [&] {
             QxRefPtr<QxArchiveObjectNode> node = archive.node("QxVertexBuffer");
             node->addValue("format", std::string("P3fN3f"));
             node->addValue("usage", 0);
             static float positions[6] = {1, 2, 3, 4, 5, 6};
             QxRefPtr<QxFormatedArray> array(
                 new QxFormatedArray("P3f", 2, 12, reinterpret_cast<unsigned char*>(positions), false));
             QxArchiveWriteContext writing(&archive.mClasses, &archive.mTags);
             node->addChild(writing.createObjectNode("data", array.get()));
             return QxRefPtr<QxArchiveNode>(node.get());
         },
         nullptr},
        {"one vertex array claimed by two buffers",
         [&] {
             static float positions[6] = {1, 2, 3, 4, 5, 6};
             QxRefPtr<QxFormatedArray> array(
                 new QxFormatedArray("P3f", 2, 12, reinterpret_cast<unsigned char*>(positions), false));
             QxRefPtr<QxArchiveObjectNode> list = archive.node("QxObject");
             list->addValue("nbEntries", 2);
             QxArchiveWriteContext writing(&archive.mClasses, &archive.mTags);
             for (int i = 0; i < 2; ++i) {
                 QxRefPtr<QxArchiveObjectNode> buffer = archive.node("QxVertexBuffer", 0, "entry");
                 buffer->setObjectId(10 + i);
                 buffer->addValue("format", std::string("P3f"));
                 buffer->addValue("usage", 0);
                 buffer->addChild(writing.createObjectNode("data", array.get()));
                 list->addChild(buffer);
             }
             return QxRefPtr<QxArchiveNode>(list.get());
         },
         [](const QxRefPtr<QxObject>& read) {
             // The bytes have one owner: the first buffer. The second finds the array emptied.
             const auto& entries = as<ProbeList>(read)->mEntries;
             ASSERT_EQ(entries.size(), 2u);
             ASSERT_TRUE(entries[0]);
             const QxVertexBuffer& first = *static_cast<QxVertexBuffer*>(entries[0].get());
             ASSERT_EQ(first.getData()->getSize(), 24u);
             float values[6];
             std::memcpy(values, first.getData()->getData(), sizeof values);
             EXPECT_EQ(values[5], 6.0f);
             EXPECT_FALSE(entries[1]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Through a binary archive, so that arrays carry their bytes as they do when loaded.
        const std::string bytes = archive.writeTree(c.tree().get());
        ASSERT_FALSE(bytes.empty());
        QxArchiveError error;
        QxRefPtr<QxObject> read = archive.readBinary(bytes, &error);
        if (c.check) {
            EXPECT_EQ(error, QxArchiveError::eNone);
            ASSERT_TRUE(read);
            c.check(read);
        } else {
            // Read whole but wrong: not a short archive.
            EXPECT_EQ(error, QxArchiveError::eMalformed);
            EXPECT_FALSE(read);
        }
    }

    // Tags only mean something in a viewer's tag map: without one, a node that carries tags fails to read
    // rather than losing them.
    QxArchiveReadContext noTags(&archive.mCreators, archive.toTree(spatial.get()).get(), nullptr);
    EXPECT_FALSE(noTags.readObject("dummy", true));
}
