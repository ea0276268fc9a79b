/*
 * Builds one scene that touches many archived classes, writes it, reads it back and compares the
 * two graphs piece by piece. SceneFixture holds the scene and the archive whose technique and tag
 * maps serve both directions. The expectSame functions walk down from the root: spatial
 * properties, contexts, children, then the shared model with its batches and geometry. One test
 * does this for binary, filtered and XML archives, the other for cut and corrupted binary ones. A
 * failed ASSERT leaves only the function it stands in, so the caller of a helper carries on.
 */
#include "support/EngineArchive.h"

#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxEngineAnimation.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxLoopModes.h"
#include "keyframes/QxFloatCubicBezierKeyframeContainer.h"
#include "keyframes/QxVec3KeyframeContainer.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureDescriptor.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// The cast is not checked at run time: T must be the real class, known from a type check or from
// what the fixture put in that place. Null stays null, so a caller may cast first and test the
// result afterwards.
template <class T> T* as(QxObject* object)
{
    return static_cast<T*>(object);
}

// Fills the buffers by hand, so the offsets must agree with the format string: three position
// floats at byte 0, four colour bytes at byte 12, 16 bytes for a vertex.
QxRefPtr<QxGeometry> coloredTriangle()
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageStatic));
    unsigned char* vertex = vertices->getData()->getData();
    for (int i = 0; i < 3; ++i, vertex += 16) {
        // Every vertex gets different values, so swapped or shifted vertices show up in the byte
        // comparison. Vertex 2, for example, has position (0.5, -0.5, -5) and colour (80, 255, 7,
        // 130).
        const float position[3] = {0.25f * i, 1.5f - i, -2.5f * i};
        const unsigned char color[4] = {static_cast<unsigned char>(40 * i), 255, 7,
                                        static_cast<unsigned char>(128 + i)};
        std::memcpy(vertex, position, sizeof position);
        std::memcpy(vertex + 12, color, sizeof color);
    }
    // Three indices of two bytes each. The usage differs from that of the vertex buffer, so a
    // reader that mixed up the two would be noticed.
    QxRefPtr<QxIndexBuffer> indices(new QxIndexBuffer(3, 2, QxGraphicsBuffer::eUsageDynamic));
    const uint16_t order[3] = {2, 0, 1};
    std::memcpy(indices->getData()->getData(), order, sizeof order);
    return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangles, vertices.get(), indices.get()));
}

// The scene every archive test writes: a group with an animation stack and an animation context, a visual
// and a subgroup holding a second visual; both visuals share one model, whose two batches share one
// geometry. The first batch draws with a technique instance whose pass inherits the technique's material
// and sets a blend state of its own.
struct SceneFixture
{
    // Declared before the scene: the constructor body needs its maps, and members are destroyed in
    // reverse order, so the archive outlives the fixture's reference to the root.
    EngineArchive mArchive;
    QxRefPtr<QxNode> mRoot;
    // Kept so that expectSameModel can tell a copy of this material, with equal values, from the
    // same object.
    QxRefPtr<QxMaterialState> mTechniqueMaterial;

    SceneFixture()
    {
        // The technique has its pass and material before an instance is created from it by name,
        // because the instance's pass is to inherit that material.
        QxRefPtr<QxStateSet> techniquePass(new QxStateSet());
        mTechniqueMaterial = techniquePass->editMaterialState();
        mTechniqueMaterial->setDiffuse(QxVec4f(1.0f, 0.0f, 0.0f, 1.0f));
        mTechniqueMaterial->setTexEnvCombine(0.5f);
        mArchive.mTechniques.getOrCreateTechnique("sceneColoredWithTransform")
            ->setPassStateSet(0, techniquePass.get());
        // A second technique with an empty pass. The batch archived without a technique is
        // expected to get the coloured one, which says more when there is another to choose from.
        mArchive.mTechniques.getOrCreateTechnique("sceneUniformColorWithTransform")
            ->setPassStateSet(0, new QxStateSet());

        QxRefPtr<QxGeometry> geometry = coloredTriangle();
        QxRefPtr<QxRenderBatch> lit(new QxRenderBatch(geometry.get()));
        QxRefPtr<QxRenderingTechniqueInstance> instance(
            mArchive.mTechniques.createInstance("sceneColoredWithTransform"));
        QxBlendState* blend = instance->getPassStateSet(0)->editBlendState();
        blend->setEnabled(true);
        blend->setSrcBlend(QxBlendState::eSRC_ONE);
        lit->setTechnique(instance.get());
        QxRefPtr<QxTextureDescriptor> byName(new QxTextureDescriptor());
        byName->setSaveMode(QxTextureDescriptor::eSaveFileName);
        byName->setFileName("textures/wall tiles.png");
        // Wrap S is left at its default, which the comparison expects to be 1. With T set to 0, a
        // reader that swapped the two directions would fail.
        byName->setWrapT(0);
        byName->setFilter(2);
        byName->setLibraryIndex(4);
        lit->setTextureDescriptor("diffuse", byName.get());
        QxRefPtr<QxRenderBatch> plain(new QxRenderBatch(geometry.get()));
        QxRefPtr<QxTextureDescriptor> none(new QxTextureDescriptor());
        none->setSaveMode(QxTextureDescriptor::eSaveNone);
        plain->setTextureDescriptor("normal", none.get());
        QxRefPtr<QxModel> model(new QxModel());
        model->addRenderBatch(lit.get());
        model->addRenderBatch(plain.get());

        mRoot = new QxNode();
        mRoot->setName("venue");
        QxTransform& transform = mRoot->editLocalTransform();
        // A quarter turn about z: every value has an exact short decimal form, which XML needs (it writes
        // six significant digits).
        const float quarterTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
        transform.setRotation(QxMatrix3f(quarterTurn));
        transform.setTranslation(QxVec3f(1, 2, 3));
        transform.setScale(2.0f);
        mRoot->setLocalBound(new QxBoundingSphere(QxVec3f(0, 1, 0), 12.5f));
        mRoot->setWorldBoundDirty(false, false);
        mRoot->setTag(mArchive.mTags.getOrCreateTag("layer"), true);

        // The order of the setElement calls matters: expectSameContexts finds translate,
        // quaternion and scale at indices 0, 1 and 2. The elements are passed as plain pointers
        // and the fixture keeps no reference of its own.
        QxRefPtr<QxAnimationStack> stack(new QxAnimationStack());
        auto* position = new QxStackedTranslate();
        position->setName("position");
        position->getTarget()->setValue(QxAnimationValue::fromVec3(QxVec3f(1, 2, 3)));
        stack->setElement(position);
        auto* orientation = new QxStackedQuaternion();
        orientation->setName("orientation");
        // A unit quaternion, as 0.36 + 0.64 = 1, whose components also have short decimal forms
        // for XML.
        orientation->getTarget()->setValue(QxAnimationValue::fromQuat(QxQuatf(0, 0, 0.6f, 0.8f)));
        stack->setElement(orientation);
        auto* scale = new QxStackedScale();
        scale->setName("scale");
        scale->getTarget()->setValue(QxAnimationValue::fromVec3(QxVec3f(2, 2, 2)));
        stack->setElement(scale);
        mRoot->setContext(mArchive.mTags.getOrCreateTag("animationStack"), stack.get());

        QxRefPtr<QxVec3KeyframeContainer> path(new QxVec3KeyframeContainer());
        // Times are appended in rising order, and the value repeats the time in x. The last
        // keyframe therefore has time 2.5 and value (2.5, 0, 1), which the comparison reads from
        // the back of the list.
        for (float t : {0.0f, 1.0f, 2.5f}) {
            auto* keyframe = new QxVec3Keyframe();
            keyframe->setTime(t);
            keyframe->setValue(QxVec3f(t, 0, 1));
            path->append(keyframe);
        }
        QxRefPtr<QxFloatCubicBezierKeyframeContainer> fade(new QxFloatCubicBezierKeyframeContainer());
        auto* bezierKeyframe = new QxFloatCubicBezierKeyframe();
        bezierKeyframe->setTime(0.25f);
        // Value, in and out all differ, so a reader that took them in another order would fail.
        // Each is a sum of powers of two and can be compared exactly.
        bezierKeyframe->getBezier().setValue(0.5f);
        bezierKeyframe->getBezier().setIn(0.25f);
        bezierKeyframe->getBezier().setOut(0.75f);
        fade->append(bezierKeyframe);
        QxRefPtr<QxEngineAnimation> bob(new QxEngineAnimation());
        bob->setName("bob");
        bob->setDuration(2.5f);
        bob->setLoopMode(QxEngine::QxLoopModes::mscPingPong);
        // The two functors are of different classes, so the reader has to restore the class of
        // each from the archive instead of assuming one.
        bob->addChannel("", "position", path.get());
        bob->addChannel("shelf", "alpha", fade.get());
        QxRefPtr<QxAnimationContext> animations(new QxAnimationContext());
        animations->setAnimation("bob", bob.get());
        mRoot->setContext(mArchive.mTags.getOrCreateTag("animation"), animations.get());

        QxRefPtr<QxVisual> shelf(new QxVisual(model.get()));
        shelf->setName("shelf");
        shelf->editLocalTransform().setTranslation(QxVec3f(5, 0, 0));
        // A box here and a sphere on the root, so both classes of bound pass through the archive.
        shelf->setUpdateBound(new QxBoundingBox(QxVec3f(5, 0, 1), QxVec3f(1, 1, 1)));
        mRoot->addChild(shelf.get());

        QxRefPtr<QxNode> floor(new QxNode());
        floor->setName("floor 1");
        QxRefPtr<QxVisual> copy(new QxVisual(model.get()));
        copy->setName("shelf copy");
        // One off-diagonal element makes a matrix that is not rotation and scale, the case the
        // root does not cover. Version 2 of the transform leaves out the scale for such a matrix,
        // so none is set here: the default (1, 1, 1) is also what reading gives.
        QxMatrix4f shear;
        shear[4] = 0.5f;
        copy->editLocalTransform().setMatrix(shear);
        copy->setTag(mArchive.mTags.getOrCreateTag("hosted"), true);
        floor->addChild(copy.get());
        mRoot->addChild(floor.get());
    }
};

// Floats are compared for equality, without a tolerance. This holds in XML too only as long as the
// fixture's values survive six significant digits.
void expectSameTransform(const QxSpatial& written, const QxSpatial& read)
{
    ASSERT_EQ(read.hasLocalTransform(), written.hasLocalTransform());
    const QxTransform& a = written.getLocalTransform();
    const QxTransform& b = read.getLocalTransform();
    EXPECT_EQ(b.isIdentity(), a.isIdentity());
    EXPECT_EQ(b.isRSMatrix(), a.isRSMatrix());
    EXPECT_EQ(b.isUniformScale(), a.isUniformScale());
    EXPECT_EQ(b.getRotation(), a.getRotation());
    EXPECT_EQ(b.getTranslation(), a.getTranslation());
    EXPECT_EQ(b.getScale(), a.getScale());
    EXPECT_EQ(b.getMatrix(), a.getMatrix());
}

void expectSameBound(const QxBound* written, const QxBound* read)
{
    // Must stay an ASSERT: the lines below dereference both pointers.
    ASSERT_TRUE(written && read);
    EXPECT_EQ(read->getType(), written->getType());
    EXPECT_TRUE(*read == *written) << read->toString() << " vs " << written->toString();
}

// Compares tags by name. The set is sorted, so the order in which tags were added or read makes no
// difference.
std::set<std::string> tagNames(const QxSpatial& spatial, const QxSpatialTagMap& tags)
{
    std::set<std::string> names;
    for (const QxSpatialTag& tag : spatial.getTags())
        names.insert(tags.getTagName(tag));
    return names;
}

// Compares one spatial and not its children; expectSameScene goes down the graph itself. The trace
// adds the node's name to failures, also to those inside the helpers called from here, which run
// for every node.
void expectSameSpatial(const QxSpatial& written, const QxSpatial& read, const QxSpatialTagMap& tags)
{
    SCOPED_TRACE(written.getName());
    EXPECT_EQ(read.getType(), written.getType());
    EXPECT_EQ(read.getName(), written.getName());
    EXPECT_EQ(read.isLocalBoundDirty(), written.isLocalBoundDirty());
    EXPECT_EQ(read.isUpdateBoundDirty(), written.isUpdateBoundDirty());
    expectSameTransform(written, read);
    expectSameBound(written.getLocalBound(), read.getLocalBound());
    expectSameBound(written.getWorldBound(), read.getWorldBound());
    expectSameBound(written.getUpdateBound(), read.getUpdateBound());
    EXPECT_EQ(tagNames(read, tags), tagNames(written, tags));
}

void expectSameGeometry(const QxGeometry& written, const QxGeometry& read)
{
    EXPECT_EQ(read.getPrimitiveType(), written.getPrimitiveType());
    const QxVertexBuffer& a = *written.getVertexBuffer();
    const QxVertexBuffer* b = read.getVertexBuffer();
    ASSERT_TRUE(b && b->getFormat());
    EXPECT_EQ(b->getFormat()->toString(), "P3fC4b");
    EXPECT_EQ(b->getNbVertices(), a.getNbVertices());
    EXPECT_EQ(b->getUsage(), a.getUsage());
    // The sizes must agree before memcmp, which reads the written length, 48 bytes for three
    // vertices, from both buffers.
    ASSERT_EQ(b->getData()->getSize(), a.getData()->getSize());
    EXPECT_EQ(std::memcmp(b->getData()->getData(), a.getData()->getData(), a.getData()->getSize()), 0);
    const QxIndexBuffer* indices = read.getIndexBuffer();
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices->getNbIndices(), 3);
    EXPECT_EQ(indices->getElementSize(), 2);
    EXPECT_EQ(indices->getUsage(), QxGraphicsBuffer::eUsageDynamic);
    EXPECT_EQ(std::memcmp(indices->getData()->getData(), written.getIndexBuffer()->getData()->getData(), 6), 0);
}

void expectSameModel(const SceneFixture& fixture, const QxModel& written, const QxModel& read)
{
    // Batches keep the order in which the fixture added them, and the count must hold before they
    // are indexed.
    ASSERT_EQ(read.getRenderBatches().size(), 2u);
    const QxRenderBatch& lit = *read.getRenderBatches()[0];
    const QxRenderBatch& plain = *read.getRenderBatches()[1];
    // Written once, read back as one object.
    EXPECT_EQ(lit.getGeometry(), plain.getGeometry());
    expectSameGeometry(*written.getRenderBatches()[0]->getGeometry(), *lit.getGeometry());

    ASSERT_EQ(lit.getTextureDescriptors().size(), 1u);
    const QxTextureDescriptor* byName = lit.getTextureDescriptors().at("diffuse").get();
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->getSaveMode(), QxTextureDescriptor::eSaveFileName);
    EXPECT_EQ(byName->getFileName(), "textures/wall tiles.png");
    EXPECT_EQ(byName->getLibraryIndex(), 4);
    EXPECT_EQ(byName->getWrapS(), 1);
    EXPECT_EQ(byName->getWrapT(), 0);
    EXPECT_EQ(byName->getFilter(), 2);
    // Only the file name was saved, yet the descriptor comes back with a texture object that
    // carries that name.
    ASSERT_TRUE(byName->getTexture());
    EXPECT_EQ(byName->getTexture()->getFileName(), "textures/wall tiles.png");
    // at() throws if the name is missing, which GoogleTest reports as a failure of the test.
    const QxTextureDescriptor* none = plain.getTextureDescriptors().at("normal").get();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getSaveMode(), QxTextureDescriptor::eSaveNone);
    EXPECT_FALSE(none->getTexture());

    // The archived technique: the pass owns what it inherited (the technique's material, by value) and
    // what it had (the blend state); the alpha state it lacked is a default one.
    ASSERT_TRUE(lit.getTechnique());
    EXPECT_EQ(lit.getTechnique()->getTechnique()->getName(), "sceneColoredWithTransform");
    const QxStateSet* pass = lit.getTechnique()->getPassStateSet(0);
    ASSERT_TRUE(pass->getMaterialState() && pass->getBlendState() && pass->getAlphaState());
    EXPECT_NE(pass->getMaterialState(), fixture.mTechniqueMaterial.get());
    EXPECT_EQ(pass->getMaterialState()->getDiffuse(), QxVec4f(1, 0, 0, 1));
    EXPECT_EQ(pass->getMaterialState()->getTexEnvCombine(), 0.5f);
    EXPECT_TRUE(pass->getBlendState()->isEnabled());
    EXPECT_EQ(pass->getBlendState()->getSrcBlend(), QxBlendState::eSRC_ONE);
    EXPECT_FALSE(pass->getAlphaState()->isEnabled());
    // Archived without a technique: chosen by the vertex format, which has colours.
    ASSERT_TRUE(plain.getTechnique());
    EXPECT_EQ(plain.getTechnique()->getTechnique()->getName(), "sceneColoredWithTransform");
}

// Compares with literal values, not with the written objects, so a change to the stack or the
// animation in SceneFixture has to be repeated here.
void expectSameContexts(const SceneFixture& fixture, const QxSpatial& read)
{
    const QxSpatialTagMap& tags = fixture.mArchive.mTags;
    auto* stack = as<QxAnimationStack>(read.getContext(tags.findTag("animationStack")));
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->getOwner(), &read);
    ASSERT_EQ(stack->getElements().size(), 3u);
    auto* position = as<QxStackedTranslate>(stack->getElements()[0].get());
    auto* orientation = as<QxStackedQuaternion>(stack->getElements()[1].get());
    auto* scale = as<QxStackedScale>(stack->getElements()[2].get());
    EXPECT_EQ(position->getName(), "position");
    EXPECT_EQ(position->getType(), QxStackedTranslate::classType());
    EXPECT_EQ(position->getTarget()->getVector(), QxVec3f(1, 2, 3));
    EXPECT_EQ(orientation->getName(), "orientation");
    EXPECT_EQ(orientation->getTarget()->getQuaternion(), QxQuatf(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(scale->getName(), "scale");
    EXPECT_EQ(scale->getTarget()->getVector(), QxVec3f(2, 2, 2));
    // Installed on the node it was attached to.
    EXPECT_EQ(read.getAnimationTarget("orientation"), orientation->getTarget());

    auto* animations = as<QxAnimationContext>(read.getContext(tags.findTag("animation")));
    ASSERT_TRUE(animations);
    ASSERT_EQ(animations->getAnimations().size(), 1u);
    const QxEngineAnimation* bob = animations->getAnimation("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->getName(), "bob");
    EXPECT_EQ(bob->getDuration(), 2.5f);
    EXPECT_EQ(bob->getLoopMode(), QxEngine::QxLoopModes::mscPingPong);
    ASSERT_EQ(bob->getChannels().size(), 2u);
    const QxAnimationChannel& first = *bob->getChannels().front();
    EXPECT_EQ(first.getNodeName(), "");
    EXPECT_EQ(first.getTargetName(), "position");
    ASSERT_TRUE(first.getFunctor());
    // The class is asserted before the cast on the next line, which would otherwise read a
    // container of another class as this one.
    ASSERT_EQ(first.getFunctor()->getType(), QxVec3KeyframeContainer::classType());
    const auto& keyframes = as<QxVec3KeyframeContainer>(first.getFunctor())->getKeyframes();
    ASSERT_EQ(keyframes.size(), 3u);
    EXPECT_EQ(keyframes.back()->getTime(), 2.5f);
    EXPECT_EQ(keyframes.back()->getValue(), QxVec3f(2.5f, 0, 1));
    const QxAnimationChannel& second = *bob->getChannels().back();
    EXPECT_EQ(second.getNodeName(), "shelf");
    ASSERT_EQ(second.getFunctor()->getType(), QxFloatCubicBezierKeyframeContainer::classType());
    const auto& beziers = as<QxFloatCubicBezierKeyframeContainer>(second.getFunctor())->getKeyframes();
    ASSERT_EQ(beziers.size(), 1u);
    EXPECT_EQ(beziers.front()->getTime(), 0.25f);
    EXPECT_EQ(beziers.front()->getBezier().getValue(), 0.5f);
    EXPECT_EQ(beziers.front()->getBezier().getIn(), 0.25f);
    EXPECT_EQ(beziers.front()->getBezier().getOut(), 0.75f);
}

// A null object stops the comparison here, so callers may pass the result of a read directly, even
// a temporary: it lives until the call returns.
void expectSameScene(const SceneFixture& fixture, const QxRefPtr<QxObject>& object)
{
    ASSERT_TRUE(object);
    ASSERT_EQ(object->getType(), QxNode::classType());
    const QxSpatialTagMap& tags = fixture.mArchive.mTags;
    const QxNode& written = *fixture.mRoot;
    auto& root = *as<QxNode>(object.get());
    expectSameSpatial(written, root, tags);
    expectSameContexts(fixture, root);

    ASSERT_EQ(root.getNumChildren(), 2u);
    auto* shelf = root.getChild(0)->asVisual();
    auto* floor = root.getChild(1)->asNode();
    ASSERT_TRUE(shelf && floor);
    EXPECT_EQ(shelf->getParent(), &root);
    expectSameSpatial(*written.getChild(0), *shelf, tags);
    expectSameSpatial(*written.getChild(1), *floor, tags);
    ASSERT_EQ(floor->getNumChildren(), 1u);
    auto* copy = floor->getChild(0)->asVisual();
    ASSERT_TRUE(copy);
    expectSameSpatial(*as<QxNode>(written.getChild(1))->getChild(0), *copy, tags);

    ASSERT_TRUE(shelf->getModel());
    // Both visuals must share one model after reading, as they did before. That is why comparing
    // the shelf's model below is enough for the copy too.
    EXPECT_EQ(shelf->getModel(), copy->getModel());
    expectSameModel(fixture, *written.getChild(0)->asVisual()->getModel(), *shelf->getModel());
}

} // namespace

TEST(SceneArchive, GraphRoundTripsInEveryFormWithSharedObjectsReadOnce)
{
    struct Case
    {
        const char* form;
        // Pairs of a filter name and its settings, such as "level=9" for zlib. An empty list
        // writes the archive unfiltered.
        QxFilterList filters;
        bool xml;
    };
    const Case cases[] = {
        {"binary", {}, false},
        {"zlib", {{"zlib", "level=9"}}, false},
        {"encryption", {{"encryption", ""}}, false},
        {"encryption then zlib", {{"encryption", ""}, {"zlib", ""}}, false},
        {"xml", {}, true},
    };
    // One fixture serves all forms, so writing must leave the scene as it was, or a later row
    // fails.
    SceneFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Starts as an error, so the check for eNone passes only if the read has set it.
        QxArchiveError error = QxArchiveError::eMalformed;
        QxRefPtr<QxObject> read;
        if (c.xml) {
            const std::string text = fixture.mArchive.writeXml(fixture.mRoot.get());
            read = fixture.mArchive.readXml(text, &error);
        } else {
            const std::string bytes = fixture.mArchive.writeBinary(fixture.mRoot.get(), c.filters);
            ASSERT_FALSE(bytes.empty());
            read = fixture.mArchive.readBinary(bytes, &error);
        }
        EXPECT_EQ(error, QxArchiveError::eNone);
        expectSameScene(fixture, read);
    }
}

// Archives arrive in downloads: every prefix of a real scene's archive must read as "needs more bytes",
// and corrupted bytes must never crash, leak or hand out an object while an error is reported.
TEST(SceneArchive, TruncatedAndCorruptedSceneArchivesGiveNullWithoutCrashing)
{
    SceneFixture fixture;
    for (const QxFilterList& filters :
         {QxFilterList{}, QxFilterList{{"zlib", ""}}, QxFilterList{{"encryption", ""}}}) {
        const std::string archive = fixture.mArchive.writeBinary(fixture.mRoot.get(), filters);
        // The whole archive must read correctly first; otherwise the failures expected below would
        // prove nothing.
        expectSameScene(fixture, fixture.mArchive.readBinary(archive));
        // Covers every length from 0 up to one byte short of the whole archive.
        for (size_t length = 0; length < archive.size(); ++length) {
            QxArchiveError error;
            EXPECT_FALSE(fixture.mArchive.readBinary(archive.substr(0, length), &error)) << length;
            EXPECT_EQ(error, QxArchiveError::eTruncated) << length;
        }

        // The fixed seed repeats the same damage on each run, though another standard library may
        // map the numbers to positions and bytes differently.
        std::mt19937 random(77031);
        std::uniform_int_distribution<size_t> position(0, archive.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        int rejected = 0;
        for (int i = 0; i < 2000; ++i) {
            std::string corrupt = archive;
            // Changes one, two or three bytes in turn as i grows. A random byte may equal the old
            // one, or hit the same position twice, so a copy can have fewer changes or none.
            for (int flips = 1 + i % 3; flips > 0; --flips)
                corrupt[position(random)] = static_cast<char>(byte(random));
            QxArchiveError error;
            QxRefPtr<QxObject> object = fixture.mArchive.readBinary(corrupt, &error);
            // Damage need not be detected: a changed byte inside a float, for instance, can still
            // be a valid value. The rule is only that an error never comes together with an
            // object.
            if (error != QxArchiveError::eNone) {
                EXPECT_FALSE(object);
            }
            rejected += object ? 0 : 1;
        }
        // Of 2000 damaged copies more than 300 must give no object, so a reader that accepts
        // nearly everything fails, while undetected changes are allowed for.
        EXPECT_GT(rejected, 300);
    }
}
