/*
 * Checks point objects from descriptor to scene graph, using a small engine that is built afresh
 * for each test. Free helpers build icon, text and point descriptors. The fixture turns them into
 * points through an instance factory, with an application that registers the 3D module, and the
 * tests then read both the public handle and the private node chain behind it. Layout, culling and
 * animation results appear only after an update pass, so tests place the camera, put the point in
 * the "markers" layer and update before they look at them. Timed tests replace the clock source
 * and put the default one back at the end.
 */
#include "support/AnimationTestSupport.h"
#include "support/GeometryBuilders.h"
#include "support/ModuleApplication.h"
#include "support/RequiredDevices.h"
#include "support/TestEngine.h"

#include "animation/QxAnimationChannels.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxAnimationTarget.h"
#include "animation/QxStackedElement.h"
#include "archive/QxInstanceFactory.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxCamera2.h"
#include "camera/QxSinusoidalVectorOffsetFunctorDescriptor.h"
#include "camera/QxVectorInterpolationFunctorDescriptor.h"
#include "clock/QxClock.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxMetricSRS.h"
#include "foundation/QxPositionToolbox.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "objects/QxAlphaNode.h"
#include "objects/QxIGeometryCallback.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxMarkerLayout.h"
#include "objects/QxNodeOwner.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxPointPrivate.h"
#include "objects/QxPointScaleCallback.h"
#include "objects/QxQueryContext.h"
#include "objects/QxRampContext.h"
#include "objects/QxSizePolicyContext.h"
#include "objects/QxTextMarker.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "objects/QxTextMarkerVisual.h"
#include "objects/QxTransformerStack.h"
#include "picking/QxPickableContext.h"
#include "positions/QxMetricSRSImpl.h"
#include "positions/QxPositionToolboxPrivate.h"
#include "positions/QxProjectionXform.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxIntContext.h"
#include "scene/QxLayerDescriptor.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayoutDescriptor.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Qx3DModule::QxIconMarkerDescriptor;
using Qx3DModule::QxPoint;
using Qx3DModule::QxPointDescriptor;
using Qx3DModule::QxPointPrivate;
using Qx3DModule::QxTextMarkerDescriptor;
using QxEngine::QxPosition;

namespace {

// The pixels are left unset, because the tests look only at the nodes and render states an icon
// leads to. The local reference keeps the texture alive until the binding has been built around
// it.
QxEngine::QxRefPtr<QxEngine::QxITexture> iconOf(int width, int height)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, width, height, 1));
    return QxEngine::QxRefPtr<QxEngine::QxITexture>(new QxEngine::QxTextureBinding(texture.get()));
}

// The scale doubles as an identity: tests with several icons pass a different one to each and read
// it back from the markers and from their nodes.
QxEngine::QxRefPtr<QxIconMarkerDescriptor> icon(float scale = 1.0f)
{
    QxEngine::QxRefPtr<QxIconMarkerDescriptor> descriptor = QxIconMarkerDescriptor::create();
    // Every icon has the same size, so a difference in node scale between two icons can come only
    // from the descriptor's scale.
    descriptor->mIcon = iconOf(32, 32);
    descriptor->mScale = scale;
    return descriptor;
}

// The descriptor can be built without a font. It is only when a point is made from it that a
// missing font costs the marker.
QxEngine::QxRefPtr<QxTextMarkerDescriptor> text(const std::string& words)
{
    QxEngine::QxRefPtr<QxTextMarkerDescriptor> descriptor = QxTextMarkerDescriptor::create();
    descriptor->mText = words;
    return descriptor;
}

// Everything but the markers and the position keeps the descriptor's defaults, so an unmodified
// result is an absolute, constant-scale point at the scene's origin. The list may be empty or hold
// null entries, which the failure test uses.
QxEngine::QxRefPtr<QxPointDescriptor>
pointWith(std::vector<QxEngine::QxRefPtr<Qx3DModule::QxMarkerDescriptor>> markers)
{
    QxEngine::QxRefPtr<QxPointDescriptor> descriptor = QxPointDescriptor::create();
    descriptor->mMarkers = std::move(markers);
    // Scene coordinates: without a projection a geo-referenced position has no place in the scene.
    descriptor->mPosition = QxPosition(0, 0, 0, QxEngine::QxPositionToolbox().getSceneSRS());
    return descriptor;
}

// Null goes through: a null node, a node that is no group and a missing child all give null, so
// calls can be nested and the result checked once. It also gives null for a child that is not
// itself a QxNode, such as an icon's visual, so a walk down the chain with it ends at the layout
// node.
QxNode* child(QxSpatial* node, unsigned index = 0)
{
    QxNode* group = node ? node->asNode() : nullptr;
    QxSpatial* found = group ? group->getChild(static_cast<int>(index)) : nullptr;
    return found ? found->asNode() : nullptr;
}

// A missing target gives (-1, -1, -1) instead of a null dereference. No test expects that value,
// so the absence shows up as an ordinary mismatch.
QxVec3f valueOf(QxSpatial& node, const std::string& target)
{
    const QxAnimationTarget* found = node.getAnimationTarget(target);
    return found ? found->getValue().toVec3() : QxVec3f(-1, -1, -1);
}

// Each test gets its own fixture, so one may unload the font or replace the techniques without
// disturbing the next. The members are declared in the order they depend on each other: the
// application takes addresses from the engine, the factory takes both, and destruction runs the
// other way round.
class PointTest : public ::testing::Test
{
protected:
    // The true registers the 3D module with the application; passing false here would make every
    // point creation fail. The layer handle is fetched in the body because the "markers" layer can
    // be looked up only once the dataset is loaded.
    PointTest()
        : engine(datasetsXml({{"venue", {"ground", "markers"}}})),
          application(&engine.engine(), &engine.context(), true), factory(&application, &engine.engine())
    {
        // A non-fatal check, since googletest's fatal assertions cannot be used in a constructor.
        EXPECT_EQ(viewer().loadDataset(0), 0);
        markers = engine.engine().getLayerManager()->editLayer("markers");
    }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    // 10 above and 10 behind the origin, looking down at it at 45 degrees.
    void lookDownAtTheMarkers()
    {
        // The distance to the origin is the square root of 200, about 14.1. That lies between the
        // default ramp's fully visible 5 and its start of fading at 3000, so a point at the origin
        // is fully visible and gets updated. The three vectors are unit length and at right
        // angles; the first points from the camera to the origin.
        viewer().getCamera()->setPosition(QxVec3f(0, -10, 10));
        viewer().getCamera()->setOrientation(QxVec3f(0, 0.7071f, -0.7071f), QxVec3f(0, 0.7071f, 0.7071f),
                                             QxVec3f(1, 0, 0));
    }
    QxSpatialTagMap& tags() { return *viewer().getTagMap(); }
    QxEngine::QxPositionToolbox& toolbox() { return *engine.engine().getPositionToolbox(); }
    // Coordinates in the scene's own system need no projection, so tests can use them although the
    // dataset has none.
    QxPosition scene(double x, double y, double z) { return QxPosition(x, y, z, toolbox().getSceneSRS()); }

    // The point made from the descriptor, and what the log said meanwhile.
    QxEngine::QxRefPtr<QxPoint> make(const QxEngine::QxRefPtr<QxPointDescriptor>& descriptor,
                                     std::string* log = nullptr, QxEngine::QxInstanceFactory* with = nullptr)
    {
        // googletest allows one running capture of stdout at a time, so nothing called between
        // here and the fetch below may start another.
        testing::internal::CaptureStdout();
        // Without a factory argument the fixture's own is used; the failure test passes one whose
        // application lacks the 3D module. The result may be null, and callers have to assert it
        // before using the helpers below.
        QxEngine::QxRefPtr<QxPoint> point = (with ? with : &factory)->instantiate(descriptor);
        // Fetched even if the caller wants no log, because this call is also what ends the
        // capture.
        const std::string written = testing::internal::GetCapturedStdout();
        if (log)
            *log = written;
        return point;
    }

    // Nothing is checked on the way down, so the point must be known to be non-null.
    QxNode& nodeOf(const QxEngine::QxRefPtr<QxPoint>& point) { return *point->getPrivate()->getNode()->asNode(); }
    // The parent of the markers' nodes, with one child per marker in the order of the marker list.
    QxNode& layoutOf(const QxEngine::QxRefPtr<QxPoint>& point)
    {
        return *point->getPointPrivate()->getLayoutNode();
    }
    // Asking for a tag nobody has used creates it, so an unknown name is no error. The context can
    // still be null, which callers must allow for if the node may not carry one.
    QxSpatialContext* contextOf(QxSpatial& node, const char* tag)
    {
        return node.getContext(tags().getOrCreateTag(tag));
    }

    // A square of side 100 around the origin at height z in the internal layer "ground", bounds current.
    void addGround(float z)
    {
        ::QxLayer& ground = *viewer().getArchiveManager()->getLayerRegistry()->findLayer("ground");
        // In strip order the four corners make two triangles that share the diagonal from (50,
        // -50) to (-50, 50) and fill the square without a gap.
        QxRefPtr<QxVisual> square(makeVisual(
            "ground",
            {makeBatch("P3f", {QxVec3f(-50, -50, z), QxVec3f(50, -50, z), QxVec3f(-50, 50, z), QxVec3f(50, 50, z)},
                       QxGeometry::eTriangleStrip)}));
        square->setLocalBound(new QxBoundingBox());
        square->setTag(ground.getLayerNameTag(), true);
        ground.editRootNode()->addChild(square.get());
        QxUpdateVisitor update(tags(), viewer().getCamera());
        // The camera is not placed by this method, so the pass must reach the square whatever the
        // camera happens to see.
        update.setCullingEnabled(false);
        update.beginFrame();
        viewer().getSceneRoot()->accept(update);
    }

    // The altitude as the point reports it in the scene: for a point relative to the ground, the
    // ground's height is already in it.
    float heightOf(const QxEngine::QxRefPtr<QxPoint>& point) { return float(point->getPosition().mZOrAltitude); }

    // The labels' default font of the system (fonts-dejavu-core; REQUIRE_LABEL_FONT first): whether it loaded.
    bool loadFont()
    {
        return viewer().getTextLabelManager()->loadFont(QX_TEST_FONT, 0) == QxTextLabelManager::eOk;
    }

    // Has to stay the first member, because the application and the factory are built from
    // addresses inside it.
    TestEngine engine;
    ModuleApplication application;
    // Makes points, layers and animations alike; it is the factory make() falls back on.
    QxEngine::QxInstanceFactory factory;
    // The layer that points are put into when a test needs them updated or drawn. Declared last,
    // so the handle is released before the engine goes.
    QxEngine::QxRefPtr<QxEngine::QxLayer> markers;
};

} // namespace

// Runs without the fixture: descriptors are plain data and need neither an engine nor a dataset.
TEST(PointDescriptor, CopiesShareThePositionSystemAndTheMarkers)
{
    QxEngine::QxRefPtr<QxPointDescriptor> defaults = QxPointDescriptor::create();
    // The single reference is the one held by the returned pointer; a higher count would keep the
    // descriptor alive for good.
    EXPECT_EQ(defaults->getNbReferences(), 1);
    EXPECT_EQ(defaults->mAltitudeMode, QxEngine::eAbsolute);
    EXPECT_EQ(defaults->mAnchorMode, QxEngine::eBottom);
    EXPECT_EQ(defaults->mSizePolicy, QxEngine::eConstantScale);
    // The negative width stands for no rectangle. A point left this way refuses the fitting
    // policy, and under the multiline ones its words stay hidden.
    EXPECT_EQ(defaults->mBoundingRectWidth, -1.0f);
    EXPECT_EQ(defaults->mOrientationConstraints.mHeading, 2);
    EXPECT_EQ(defaults->mOrientationConstraints.mRoll, 1);
    EXPECT_EQ(defaults->mScale, 1.0f);
    // What the app layer leaves as it is on the points of its places.
    EXPECT_EQ(defaults->mOrientationConstraints.mPitch, 2);
    EXPECT_EQ(defaults->mGeometryConstantSizeDistance, 0.0f);
    EXPECT_EQ(defaults->mZIndex, 0);
    EXPECT_FALSE(defaults->mDrawOnTop);
    EXPECT_FALSE(defaults->mForceFrontFace);
    EXPECT_TRUE(defaults->mMarkers.empty());
    // The four distances rise: the point starts to show at 2, is fully there from 5, starts to
    // fade at 3000 and is gone at 5000. Tests that need a point to be updated place the camera
    // with this range in mind.
    const QxEngine::QxVisibilityRamp ramp = defaults->getVisibilityRamp();
    EXPECT_EQ(ramp.mStartVisible, 2.0f);
    EXPECT_EQ(ramp.mFullyVisible, 5.0f);
    EXPECT_EQ(ramp.mStartInvisible, 3000.0f);
    EXPECT_EQ(ramp.mFullyInvisible, 5000.0f);

    QxEngine::QxPositionToolbox toolbox;
    defaults->mPosition = QxPosition(1, 2, 3, toolbox.getSceneSRS());
    defaults->mMarkers = {icon()};
    defaults->mID = "P1";
    // 42 lies below the 3000 where fading starts, and the copy still carries it: copying does not
    // check the order of the ramp.
    defaults->mFullyInvisible = 42.0;
    // The copy is shallow for what is held by reference. The position system and the marker
    // descriptors are the same objects in both, so a change to a marker descriptor shows through
    // either copy, while plain values such as the ID are separate.
    QxEngine::QxRefPtr<QxPointDescriptor> copy = QxPointDescriptor::create(defaults);
    EXPECT_NE(copy.get(), defaults.get());
    EXPECT_EQ(copy->getNbReferences(), 1);
    EXPECT_EQ(copy->mPosition.mSRS.get(), defaults->mPosition.mSRS.get());
    EXPECT_EQ(copy->mPosition.mYOrLatitude, 2.0);
    ASSERT_EQ(copy->mMarkers.size(), 1u);
    EXPECT_EQ(copy->mMarkers[0].get(), defaults->mMarkers[0].get());
    EXPECT_EQ(copy->mFullyInvisible, 42.0);
    copy->mID = "P2";
    EXPECT_EQ(defaults->mID, "P1");
}

// The chain of nodes every point gets, with its contexts and callbacks, out of any layer; drawn in the
// transparent bin once it is in one.
TEST_F(PointTest, ADefaultPointWithOneIconIsTheWholeChain)
{
    QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({icon()});
    descriptor->mID = "P1";
    std::string log;
    QxEngine::QxRefPtr<QxPoint> point = make(descriptor, &log);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->getNbReferences(), 1);
    EXPECT_EQ(point->asPoint(), point.get());
    EXPECT_EQ(point->getType(), 1);
    EXPECT_FALSE(point->getLayer());
    EXPECT_EQ(point->getID(), "P1");
    // No dataset extent without a projection: every point is outside the limits, and made all the same.
    EXPECT_NE(log.find("[WARN] Point created outside the limits"), std::string::npos) << log;
    EXPECT_EQ(log.find("Point creation failed"), std::string::npos) << log;

    QxNode& pointNode = nodeOf(point);
    // Follows the first child down to the leaf. Each group on the way must have exactly one child,
    // otherwise a sibling would go unnoticed; the leaf passes because it is no group.
    std::vector<std::string> chain;
    for (QxSpatial* node = &pointNode; node; node = node->asNode() ? node->asNode()->getChild(0) : nullptr) {
        chain.push_back(node->getName());
        EXPECT_TRUE(!node->asNode() || node->asNode()->getNumChildren() == 1u) << node->getName();
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"pointNode", "rampNode", "transformersNode", "anchorNode",
                                               "layoutNode", "iconNode"}));
    // The names and the single children have been checked by the walk above, so each of these
    // nested lookups is known to hit the node it is named after.
    QxNode* rampNode = child(&pointNode);
    QxNode* transformersNode = child(rampNode);
    QxNode* anchorNode = child(transformersNode);
    QxNode* layoutNode = child(anchorNode);
    EXPECT_EQ(layoutNode, &layoutOf(point));

    // Only the ID carries a value, taken from the descriptor; the class names are present as keys
    // with empty values.
    const QxQueryContext* query = contextOf(pointNode, "query")->asQueryContext();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->getAttributes(), (QxQueryContext::Attributes{{"Qx3DModule::QxPoint", ""},
                                                                  {"Qx3DModule::QxIGeometry", ""},
                                                                  {"QxEngine::QxSpatial", ""},
                                                                  {"ID", "P1"}}));
    EXPECT_TRUE(pointNode.hasTag(tags().getOrCreateTag("debuglocalbounds")));
    EXPECT_TRUE(pointNode.hasTag(tags().getOrCreateTag("animatable")));
    EXPECT_TRUE(contextOf(pointNode, "animation")->getType()->isKindOf("QxAnimationContext"));
    // The cast is unchecked, so the next line asks the context for its type name before anything
    // specific to a stack is read.
    auto* stack = static_cast<QxAnimationStack*>(contextOf(pointNode, "animationStack"));
    ASSERT_TRUE(stack && stack->getType()->isKindOf("QxAnimationStack"));
    std::vector<std::string> elements;
    for (const QxRefPtr<QxStackedElement>& element : stack->getElements())
        elements.push_back(element->getName());
    EXPECT_EQ(elements, (std::vector<std::string>{"position", "orientation", "scale"}));
    EXPECT_EQ(valueOf(pointNode, "scale"), QxVec3f(1, 1, 1));
    QxSizePolicyContext* sizePolicy = contextOf(pointNode, "sizepolicy")->asSizePolicyContext();
    ASSERT_NE(sizePolicy, nullptr);
    EXPECT_EQ(sizePolicy->getSizePolicy(), QxEngine::eConstantScale);
    const QxRampContext* ramp = contextOf(pointNode, "ramp")->asRampContext();
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->getRamp(), 5000.0);

    // The callbacks: the scale callback on the point, the alpha node on the ramp node, the stacks on the
    // transformers' and the anchor's nodes, the layout on the layout node.
    ASSERT_EQ(pointNode.getUpdateBoundCallbacks().size(), 2u) << "the animation stack's and the scale callback";
    // The order of registration counts: the scale callback is second, after the animation stack's,
    // and looking at index 0 would give a null cast.
    EXPECT_NE(dynamic_cast<QxPointScaleCallback*>(pointNode.getUpdateBoundCallbacks()[1].get()), nullptr);
    ASSERT_EQ(rampNode->getUpdateCallbacks().size(), 1u);
    auto* alpha = dynamic_cast<QxAlphaNode*>(rampNode->getUpdateCallbacks()[0].get());
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha, point->getPointPrivate()->getAlphaNode());
    EXPECT_EQ(alpha->getDrawables().size(), 1u);
    // On each of these nodes one object serves as both the update and the bound callback, so
    // whatever it keeps from one pass is there in the other. Comparing the two pointers would
    // catch two separate instances.
    for (QxNode* node : {transformersNode, anchorNode, layoutNode}) {
        ASSERT_EQ(node->getUpdateCallbacks().size(), 1u) << node->getName();
        ASSERT_EQ(node->getUpdateBoundCallbacks().size(), 1u) << node->getName();
        EXPECT_EQ(node->getUpdateCallbacks()[0], node->getUpdateBoundCallbacks()[0]) << node->getName();
    }
    auto* transformers = dynamic_cast<QxTransformerStack*>(transformersNode->getUpdateCallbacks()[0].get());
    ASSERT_NE(transformers, nullptr);
    EXPECT_EQ(transformers->getNbTransformers(), 2u) << "constraints and constant size";
    EXPECT_NE(dynamic_cast<QxMarkerLayout*>(layoutNode->getUpdateCallbacks()[0].get()), nullptr);
    EXPECT_FALSE(anchorNode->getBoundFollowsLocalTransform());
    QxRenderBin* transparent = viewer().getRenderBins()->getBin("transparent");
    ASSERT_NE(anchorNode->getRenderContext(), nullptr);
    EXPECT_EQ(anchorNode->getRenderContext()->getRenderBin(), transparent);

    // The icon's quad: its own technique instance, depth tested, coloured through its "color" target.
    ASSERT_EQ(point->getNbMarkers(), 1u);
    QxEngine::QxRefPtr<Qx3DModule::QxMarker> marker = point->editMarker(0);
    ASSERT_TRUE(marker && marker->asIconMarker());
    // With one marker, index 1 is the first invalid one, and it gives null instead of the last
    // marker.
    EXPECT_FALSE(point->editMarker(1)) << "past the end";
    QxSpatial* iconNode = layoutNode->getChild(0);
    EXPECT_EQ(marker->getPrivate()->getNode(), iconNode);
    ASSERT_NE(iconNode->asVisual(), nullptr);
    EXPECT_NE(iconNode->getAnimationTarget("color"), nullptr);
    // Render states hang on the technique instance of the visual's batch, so the depth test is
    // read from its first pass and not from the node.
    QxRenderingTechniqueInstance* technique =
        iconNode->asVisual()->getModel()->getRenderBatches()[0]->getTechnique();
    EXPECT_TRUE(technique->getPassStateSet(0)->getDepthState()->isEnabled());
    EXPECT_FALSE(point->isDrawnOnTop());

    // In a layer, in view, the icon is culled into the transparent bin.
    viewer().updateProjection(400, 400);
    lookDownAtTheMarkers();
    point->setLayer(markers, true);
    viewer().update();
    std::vector<QxRenderNode*> drawn;
    // The groups of the chain are not drawn themselves, so the whole point comes to a single entry
    // in the bin, the icon's visual.
    transparent->forEach([&drawn](QxRenderNode& node) { drawn.push_back(&node); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], iconNode);
    // Tests that file a point in a layer take it out again before they end, so the layer no longer
    // holds the point's nodes when the local handles go.
    point->setLayer(nullptr, true);
}

// A local animation (the local position channel) moves the markers by its offset, in marker units along
// the markers' own axes, below the transformers that turn them to the camera: the point keeps its place,
// and the offset is undone when the animation ends.
TEST_F(PointTest, ALocalAnimationOffsetsTheMarkersAndLeavesThePointInPlace)
{
    // From here on time moves only when the test advances it, so samples fall on exact moments of
    // the animation. The clock is static, so each timed test sets its own starting value.
    ManualClock::msNow = 1000000000;
    QxClock::setSource(&ManualClock::read);
    viewer().updateProjection(400, 400);
    lookDownAtTheMarkers();
    QxEngine::QxRefPtr<QxPoint> point = make(pointWith({icon()}));
    ASSERT_TRUE(point);
    point->setLayer(markers, true);

    // A hop of 2 along y over one second: 0, 2 at half time, 0.
    QxEngine::QxRefPtr<QxEngine::QxSinusoidalVectorOffsetFunctorDescriptor> hop =
        QxEngine::QxSinusoidalVectorOffsetFunctorDescriptor::create();
    hop->mBase = QxVec3f(0, 0, 0);
    hop->mOffset = QxVec3f(0, 2, 0);
    // The angle runs from 0 to pi over the duration and its sine scales the offset. At 0.5 s it is
    // pi/2, the sine is 1 and y is 2 * 1 = 2; at the end the sine of pi brings y back to 0.
    hop->mStartAngle = 0.0;
    hop->mEndAngle = M_PI;
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
    descriptor->mDuration = 1.0f;
    // The channel decides which node moves. This one drives a node of its own beneath the
    // transformers, where the point's position channel would move the point itself.
    descriptor->mFunctors[QxEngine::QxAnimationChannels::mscLocalPositionChannel] = hop;
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = factory.instantiate(descriptor);
    ASSERT_TRUE(animation);
    point->setAnimation("hop", animation);
    animation->start(0.0f, -1.0f, -1.0f, -1.0f);

    // Read before the clock moves, as the reference for the comparison in mid-animation.
    const QxEngine::QxPosition before = point->getPosition();
    ManualClock::advance(0.5);
    viewer().update();
    QxNode* transformersNode = child(child(&nodeOf(point)));
    // The animated chain is one node longer: the local node stands between the transformers' node
    // and the anchor's, where the anchor's node would be found on a point without a local
    // animation.
    QxNode* local = child(transformersNode);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->getName(), QxEngine::QxAnimationChannels::mscLocalNode);
    EXPECT_EQ(child(local)->getName(), "anchorNode");
    EXPECT_NEAR(local->getLocalTransform().getTranslation().y(), 2.0f, 1e-3f);
    const QxEngine::QxPosition during = point->getPosition();
    // Compared exactly, without a tolerance: the animation must not write to the point's position
    // at all, not even to put back a rounded value.
    EXPECT_EQ(during.mXOrLongitude, before.mXOrLongitude);
    EXPECT_EQ(during.mYOrLatitude, before.mYOrLatitude);
    EXPECT_EQ(during.mZOrAltitude, before.mZOrAltitude);

    // 0.5 and 1.0 add up to 1.5 s, past the duration of 1 s, so this update sees the animation
    // finished.
    ManualClock::advance(1.0);
    viewer().update();
    EXPECT_NEAR(local->getLocalTransform().getTranslation().y(), 0.0f, 1e-3f);
    point->setLayer(nullptr, true);
    // The source is shared by the whole process; left in place, it would freeze time for the tests
    // that follow.
    QxClock::setSource(nullptr);
}

// The local scale channel, with the vector interpolation an application builds for it (values as scene
// positions, the default end time the animation's end), scales the markers by its value on top of the point's
// own scale, which it leaves as it is.
TEST_F(PointTest, ALocalScaleAnimationMultipliesThePointsOwnScale)
{
    ManualClock::msNow = 1000000000;
    QxClock::setSource(&ManualClock::read);
    viewer().updateProjection(400, 400);
    // Within the visibility ramp: a point too near the camera is not updated.
    lookDownAtTheMarkers();
    QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({icon()});
    // A scale other than the sampled 2 and 3, so that a value written to the wrong node, or mixed
    // up between the two, does not pass by chance.
    descriptor->mScale = 4.0f;
    QxEngine::QxRefPtr<QxPoint> point = make(descriptor);
    ASSERT_TRUE(point);
    point->setLayer(markers, true);

    QxEngine::QxRefPtr<QxEngine::QxVectorInterpolationFunctorDescriptor> grow =
        QxEngine::QxVectorInterpolationFunctorDescriptor::create();
    // The test relies on these defaults below, where no times are set: start at 0, an end of -1
    // that stands for the animation's own end, and linear progress.
    EXPECT_FLOAT_EQ(grow->mStartTime, 0.0f);
    EXPECT_FLOAT_EQ(grow->mEndTime, -1.0f);
    EXPECT_FALSE(grow->mSmooth);
    // The positions serve as plain vectors of scale factors. Given in the scene's system, their
    // numbers reach the functor without a projection.
    grow->mStartPosition = scene(1, 1, 1);
    grow->mEndPosition = scene(3, 3, 3);
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> animationDescriptor =
        QxEngine::QxAnimationDescriptor::create();
    animationDescriptor->mDuration = 0.5f;
    animationDescriptor->mFunctors[QxEngine::QxAnimationChannels::mscLocalScaleChannel] = grow;
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = factory.instantiate(animationDescriptor);
    ASSERT_TRUE(animation);
    point->setAnimation("grow", animation);
    viewer().update();
    animation->start(-1.0f, -1.0f, -1.0f, -1.0f);
    // Starting has to ask for a frame by itself, as an application that draws only on request
    // would otherwise show no progress.
    EXPECT_TRUE(viewer().isRedrawRequested());

    // The first member is the time since the previous sample, not since the start. The samples
    // fall at 0.25 s, halfway through, where 1 + (3 - 1) * 0.5 = 2, and at 0.25 + 0.5 = 0.75 s,
    // past the end at 0.5 s, where the value stays at 3 and the animation no longer plays.
    struct Sample
    {
        double after;
        float local;
        bool playing;
    };
    for (const Sample& sample : {Sample{0.25, 2.0f, true}, Sample{0.5, 3.0f, false}}) {
        SCOPED_TRACE(sample.after);
        ManualClock::advance(sample.after);
        viewer().update();
        QxNode* local = child(child(child(&nodeOf(point))));
        ASSERT_NE(local, nullptr);
        ASSERT_EQ(local->getName(), QxEngine::QxAnimationChannels::mscLocalNode);
        EXPECT_NEAR(local->getLocalTransform().getUniformScale(), sample.local, 1e-3f);
        EXPECT_FLOAT_EQ(point->getScale(), 4.0f) << "the own scale stays";
        // Dividing the world scales takes out the point's own 4 and whatever its parents add, and
        // leaves the local factor. Under parents that do not scale, the first sample gives 8 below
        // the local node, and 8 / 4 = 2.
        const QxTransform& below = child(local)->getWorldTransform();
        EXPECT_NEAR(below.getScale()[0] / nodeOf(point).getWorldTransform().getScale()[0], sample.local, 1e-3f)
            << "the markers grow by the local scale on top of the point's";
        EXPECT_EQ(animation->isPlaying(), sample.playing);
    }
    point->setLayer(nullptr, true);
    QxClock::setSource(nullptr);
}

// Every way instantiation fails gives null and says why.
TEST_F(PointTest, WhatCannotBeMadeIsNullAndLogged)
{
    // These texts are searched for in the captured output, so they must follow the wording of the
    // log messages exactly.
    const std::string noMarker = "[WARN] Point creation failed, no valid marker could be created";
    const std::string noTechnique =
        "[WARN] Point creation failed, could not get the required rendering technique definition";
    const std::string noModule = "[WARN] Point creation failed, the 3D module is not registered";
    // Shares the engine and the context with the fixture's application and differs only in the
    // false that leaves the 3D module unregistered.
    ModuleApplication without3D(&engine.engine(), &engine.context(), false);
    QxEngine::QxInstanceFactory moduleless(&without3D, &engine.engine());
    TempDir dir;
    // A well-formed file with a single technique of another name: loading succeeds, and it is the
    // later lookup of the marker technique that fails.
    const std::string otherTechniques =
        dir.write("techniques.xml", "<techniques><technique name='other'><pass/></technique></techniques>");

    // A null factory means the fixture's own. The logged lines must all appear, in the order
    // given.
    struct Case
    {
        const char* what;
        QxEngine::QxRefPtr<QxPointDescriptor> descriptor;
        QxEngine::QxInstanceFactory* factory;
        bool techniquesMissing;
        std::vector<std::string> logged;
    };
    // An empty list and a list of nulls end the same way, since null entries make no marker. The
    // last case logs two lines: first the icon fails for want of its technique, then the point
    // fails because no marker is left.
    const Case cases[] = {
        {"no markers", pointWith({}), nullptr, false, {noMarker}},
        {"only null markers", pointWith({nullptr, nullptr}), nullptr, false, {noMarker}},
        {"no 3D module", pointWith({icon()}), &moduleless, false, {noModule}},
        {"a text without font engine", pointWith({text("A")}), nullptr, false, {noMarker}},
        // Last: the techniques go.
        {"no marker technique", pointWith({icon()}), nullptr, true, {noTechnique, noMarker}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The configuration has no font of its own, so the engine took the system's: without it, no font.
        if (std::string(c.what) == "a text without font engine")
            viewer().getTextLabelManager()->unloadFont();
        if (c.techniquesMissing) {
            ASSERT_TRUE(viewer().getTechniques()->clearAndLoadFile(
                otherTechniques, viewer().getArchiveManager()->getResourceAccess(), nullptr, nullptr));
        }
        std::string log;
        EXPECT_FALSE(make(c.descriptor, &log, c.factory));
        // Each search starts where the previous line was found, which checks the order as well as
        // the presence. Once a line is missing, the position is npos and the lines after it fail
        // too.
        size_t at = 0;
        for (const std::string& line : c.logged) {
            at = log.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << " in\n" << log;
        }
        // The other direction: the technique message must also be absent from the cases in which
        // the techniques are there.
        EXPECT_EQ(log.find(noTechnique) != std::string::npos, c.techniquesMissing) << log;
    }
}

// No update pass runs here, so the scale must be in the animation target, in the node's local
// transform and in the getter as soon as the point is made.
TEST_F(PointTest, ScaleOtherThanOneIsTheScaleElementsValue)
{
    for (float scale : {1.0f, 2.0f}) {
        QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({icon()});
        descriptor->mScale = scale;
        QxEngine::QxRefPtr<QxPoint> point = make(descriptor);
        ASSERT_TRUE(point);
        EXPECT_EQ(valueOf(nodeOf(point), "scale"), QxVec3f(scale, scale, scale));
        EXPECT_EQ(nodeOf(point).getLocalTransform().getScale(), QxVec3f(scale, scale, scale));
        EXPECT_FLOAT_EQ(point->getScale(), scale);
    }
}

// A metric position's coordinates are scene coordinates whatever its system; a geo-referenced one (or one
// without system) is converted through the dataset's projection.
TEST_F(PointTest, GeographicPositionsAreConvertedAndMetricOnesTakenAsTheyAre)
{
    // UTM zone 31 spans longitudes 0 to 6 east, so the 2.35 used below lies within it.
    QxRefPtr<QxProjectionXform> projection(new QxProjectionXform());
    ASSERT_TRUE(projection->createProjection("utm", 31, true, 452000.0, 5411000.0));
    // Hands the toolbox a projection the way selecting a dataset would, as the fixture's dataset
    // brings none.
    toolbox().getPrivate()->onDatasetSelected(projection.get());
    // A metric system placed 100 m east of the scene's.
    QxEngine::QxRefPtr<QxEngine::QxSRS> shifted(new QxEngine::QxMetricSRS());
    QxMetricSRSImpl* frame = new QxMetricSRSImpl(shifted.get());
    shifted->setImpl(frame);
    // The offset must have no effect on the point: if the frame were applied, the 10 of the second
    // case would come out shifted by 100.
    frame->setMatrix(QxMatrix4f::translation(100.0f, 0.0f, 0.0f));
    const QxPosition paris(2.35, 48.85, 30.0, toolbox().getGeoReferencedSRS());
    // The expected values come from the same conversion the point should use, so the test shows
    // that points go through the projection, not how accurate that is. The assertion below makes
    // sure the conversion did something; without it both sides could agree on unconverted degrees.
    QxPosition parisInScene = paris;
    toolbox().convert(parisInScene, toolbox().getSceneSRS());
    ASSERT_GT(std::abs(parisInScene.mXOrLongitude - 2.35), 100.0) << "the projection moves it";

    struct Case
    {
        const char* what;
        QxPosition position;
        QxVec3f expected;
    };
    // The altitude of 30 is expected unchanged, since only the horizontal coordinates are
    // projected. The last case gives no system at all and must end up where the geo-referenced one
    // does.
    const Case cases[] = {
        {"scene system", scene(10, -20, 3), QxVec3f(10, -20, 3)},
        {"another metric system", QxPosition(10, -20, 3, shifted), QxVec3f(10, -20, 3)},
        {"geo-referenced", paris,
         QxVec3f(float(parisInScene.mXOrLongitude), float(parisInScene.mYOrLatitude), 30.0f)},
        {"no system: geo-referenced", QxPosition(2.35, 48.85, 30.0),
         QxVec3f(float(parisInScene.mXOrLongitude), float(parisInScene.mYOrLatitude), 30.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({icon()});
        descriptor->mPosition = c.position;
        QxEngine::QxRefPtr<QxPoint> point = make(descriptor);
        ASSERT_TRUE(point);
        // Read straight after creation, both from the transform and from the target that
        // animations write to; the two must agree from the start.
        const QxVec3f translation = nodeOf(point).getLocalTransform().getTranslation();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(translation[i], c.expected[i], 1e-2) << i;
            EXPECT_NEAR(valueOf(nodeOf(point), "position")[i], c.expected[i], 1e-2) << i;
        }
    }
}

// In a layer with a spatial layout, a point is filed in the tile that holds it, and its translation becomes
// one of that tile's frame. Moved there again and again, it reports and keeps the position it was given
// straight away, not only after the next frame's update, so that what is read of it before that frame (where
// a move starts from, where a layer change keeps it) is where it stands.
TEST_F(PointTest, APointMovedInATiledLayerIsWhereItWasPutAtOnce)
{
    QxEngine::QxRefPtr<QxEngine::QxLayer> tiled = factory.instantiate(new QxEngine::QxLayerDescriptor(
        "tiled", std::make_shared<QxEngine::QxQuadtreeLayoutDescriptor>(512.0f, 3)));
    ASSERT_TRUE(tiled);
    QxEngine::QxRefPtr<QxPoint> point = make(pointWith({icon()}));
    ASSERT_TRUE(point);
    point->setLayer(tiled, true);
    // The camera is left where it is in this test, so culling is off; otherwise the pass could
    // skip the tile that holds the point.
    const auto update = [&] {
        QxUpdateVisitor visitor(tags(), viewer().getCamera());
        visitor.setCullingEnabled(false);
        visitor.beginFrame();
        viewer().getSceneRoot()->accept(visitor);
    };
    // One pass before the first move, so that the moves start from a point the layer has already
    // filed.
    update();
    // The same target comes twice in a row because a repeated move must not shift the point by its
    // tile's offset a second time. The third target has the opposite signs in x and y, to take the
    // point well away from where it was.
    for (const QxPosition& to : {scene(100, -100, 0), scene(100, -100, 0), scene(-37, 12, 4)}) {
        SCOPED_TRACE(to.mXOrLongitude);
        point->setPosition(to, true);
        // The pass runs at the end of each turn, so the first turn reads the position before any
        // update and the second after one. The pass of the second turn settles the layer for the
        // next move.
        for (const char* when : {"at once", "after an update"}) {
            SCOPED_TRACE(when);
            const QxPosition at = point->getPosition();
            EXPECT_NEAR(at.mXOrLongitude, to.mXOrLongitude, 1e-3);
            EXPECT_NEAR(at.mYOrLatitude, to.mYOrLatitude, 1e-3);
            EXPECT_NEAR(at.mZOrAltitude, to.mZOrAltitude, 1e-3);
            update();
        }
    }
    // Guards the test itself: with the point directly below the host node there would be no tile
    // frame to convert from, and the checks above would prove nothing.
    EXPECT_NE(nodeOf(point).getParent(),
              tiled->getHostedPrivate()->getLayer()->getHostNodes().at(5000.0).mNode.get())
        << "filed in a tile below the host";
    point->setLayer(nullptr, true);
}

// A relative altitude stands on the ground once, however often the mode is switched: switching converts the
// height instead of adding the ground again.
TEST_F(PointTest, RelativeAltitudeStandsOnTheGroundOnceWhateverTheModeSwitches)
{
    // The ground has to be there before the point is made, because creation already adds its
    // height: 5 for the ground and 1 for the point give 6. The point's (1, 2) lies well within the
    // square.
    addGround(5.0f);
    QxEngine::QxRefPtr<QxPointDescriptor> relative = pointWith({icon()});
    relative->mPosition = scene(1, 2, 1);
    relative->mAltitudeMode = QxEngine::eRelativeToGround;
    QxEngine::QxRefPtr<QxPoint> point = make(relative);
    ASSERT_TRUE(point);
    EXPECT_FLOAT_EQ(heightOf(point), 6.0f) << "the altitude over the ground";

    using Mode = QxEngine::QxAltitudeMode;
    // The steps act on one and the same point, each starting from the state the last one left, so
    // they cannot be reordered. The height is the one expected in the scene, whichever mode is
    // set.
    struct Step
    {
        const char* what;
        std::function<void()> action;
        Mode mode;
        float height;
    };
    // The first 6 already includes the ground's 5, so going back to relative leaves it at 6, where
    // adding the ground again would give 11. A relative position of 2 stands at 5 + 2 = 7.
    const Step steps[] = {
        {"made absolute, it keeps its height", [&] { point->setAltitudeMode(QxEngine::eAbsolute); },
         QxEngine::eAbsolute, 6.0f},
        {"relative again, it stands where it stood", [&] { point->setAltitudeMode(QxEngine::eRelativeToGround); },
         QxEngine::eRelativeToGround, 6.0f},
        {"and again",
         [&] {
             point->setAltitudeMode(QxEngine::eAbsolute);
             point->setAltitudeMode(QxEngine::eRelativeToGround);
         },
         QxEngine::eRelativeToGround, 6.0f},
        {"the same mode changes nothing", [&] { point->setAltitudeMode(QxEngine::eRelativeToGround); },
         QxEngine::eRelativeToGround, 6.0f},
        {"a relative position takes the ground once", [&] { point->setPosition(scene(1, 2, 2), true); },
         QxEngine::eRelativeToGround, 7.0f},
        {"an absolute position is its height",
         [&] {
             point->setAltitudeMode(QxEngine::eAbsolute);
             // Set while absolute, this 2 has no ground in it. The next step's switch to relative
             // therefore does raise the point, to 5 + 2 = 7, unlike the earlier switches, which
             // returned to a height that already counted the ground.
             point->setPosition(scene(1, 2, 2), true);
         },
         QxEngine::eAbsolute, 2.0f},
        {"made relative, it stands on the ground", [&] { point->setAltitudeMode(QxEngine::eRelativeToGround); },
         QxEngine::eRelativeToGround, 7.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        EXPECT_EQ(point->getAltitudeMode(), step.mode);
        EXPECT_FLOAT_EQ(heightOf(point), step.height);
        // Switching the mode may touch the height only; the horizontal position has to stay at 1.
        EXPECT_FLOAT_EQ(float(point->getPosition().mXOrLongitude), 1.0f);
    }

    // An absolute point over the same ground stays where it was put.
    QxEngine::QxRefPtr<QxPointDescriptor> absolute = QxPointDescriptor::create(relative);
    // The copied position still has the altitude 1, because making the first point did not write
    // the ground's height back into its descriptor. With the ground left out, the new point reads
    // 1 and not 6.
    absolute->mAltitudeMode = QxEngine::eAbsolute;
    QxEngine::QxRefPtr<QxPoint> standing = make(absolute);
    EXPECT_FLOAT_EQ(heightOf(standing), 1.0f);
}

// Markers are added before an index (-1: at the end) and removed at an index (-1: the last), in the marker
// list and among the layout node's children alike; a point keeps one marker at least.
TEST_F(PointTest, MarkersAreInsertedAndRemovedAtTheirIndex)
{
    QxEngine::QxRefPtr<QxPoint> point = make(pointWith({icon(1), icon(2), icon(3)}));
    ASSERT_TRUE(point);
    // The icons are told apart by their scale.
    auto scales = [&] {
        // Gathered from the public marker list and from the scene graph separately. As the
        // comparison sits in the helper, each step checks that the two agree besides checking the
        // order.
        std::vector<float> fromMarkers;
        std::vector<float> fromNodes;
        for (unsigned i = 0; i < point->getNbMarkers(); ++i)
            fromMarkers.push_back(point->editMarker(i)->asIconMarker()->getScale());
        for (const QxRefPtr<QxSpatial>& node : layoutOf(point).getChildren())
            fromNodes.push_back(node->getLocalTransform().getScale().x());
        EXPECT_EQ(fromMarkers, fromNodes) << "the marker list and the layout node agree";
        // The alpha node keeps its own list of drawables, which has to grow and shrink with the
        // markers.
        EXPECT_EQ(point->getPointPrivate()->getAlphaNode()->getDrawables().size(), fromNodes.size());
        return fromMarkers;
    };
    EXPECT_EQ(scales(), (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(point->editMarker(point->getNbMarkers()));

    // The steps build on each other, and each names the complete list expected after it, so a
    // refused call also proves that nothing was changed.
    struct Step
    {
        const char* what;
        std::function<bool()> action;
        bool result;
        std::vector<float> scales;
    };
    // Inserting accepts -1 and 0 up to the count: with four markers, 4 appends, while 6 with five
    // markers is refused. Removing accepts -1 and 0 up to the count less one, so 4 is refused once
    // four are left. Below -1 both refuse, and with a single marker removal refuses every index.
    const Step steps[] = {
        {"insert before the first", [&] { return point->insertMarker(icon(4).get(), 0); }, true, {4, 1, 2, 3}},
        {"insert at the count appends",
         [&] { return point->insertMarker(icon(5).get(), 4); },
         true,
         {4, 1, 2, 3, 5}},
        {"insert past the count", [&] { return point->insertMarker(icon(6).get(), 6); }, false, {4, 1, 2, 3, 5}},
        {"insert before -1", [&] { return point->insertMarker(icon(6).get(), -2); }, false, {4, 1, 2, 3, 5}},
        {"insert -1 appends", [&] { return point->insertMarker(icon(7).get(), -1); }, true, {4, 1, 2, 3, 5, 7}},
        {"insert nothing", [&] { return point->insertMarker(nullptr, 0); }, false, {4, 1, 2, 3, 5, 7}},
        {"remove the second", [&] { return point->removeMarker(1); }, true, {4, 2, 3, 5, 7}},
        {"remove -1: the last", [&] { return point->removeMarker(-1); }, true, {4, 2, 3, 5}},
        {"remove below -1", [&] { return point->removeMarker(-2); }, false, {4, 2, 3, 5}},
        {"remove past the last", [&] { return point->removeMarker(4); }, false, {4, 2, 3, 5}},
        {"remove -1 again", [&] { return point->removeMarker(-1); }, true, {4, 2, 3}},
        {"remove the first", [&] { return point->removeMarker(0); }, true, {2, 3}},
        {"remove -1 down to one", [&] { return point->removeMarker(-1); }, true, {2}},
        {"never the last one", [&] { return point->removeMarker(-1); }, false, {2}},
        {"nor at its index", [&] { return point->removeMarker(0); }, false, {2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The action runs in a statement of its own before the list is read, since reading it in
        // the same expression would leave the order open.
        EXPECT_EQ(step.action(), step.result);
        EXPECT_EQ(scales(), step.scales);
    }
}

// A marker added to a point in a layer is drawn like the others: the layer's values bound, pickable while
// the point has listeners.
TEST_F(PointTest, AMarkerAddedInALayerIsPickableAndTakesTheLayersValues)
{
    // Does nothing with the events; that the point has a listener is what makes its markers
    // pickable.
    struct Listener : Qx3DModule::QxIGeometryCallback
    {
        void handleGeometryEvent(const Qx3DModule::QxIGeometryEvent&) override {}
    };
    QxEngine::QxRefPtr<QxPoint> point = make(pointWith({icon()}));
    ASSERT_TRUE(point);
    // Added before the new marker exists, and even before the point is in a layer, so the marker
    // has to pick up a listener that is already there.
    point->addListener(new Listener());
    point->setLayer(markers, true);
    // The temporary descriptor lives until the end of this full expression, so the raw pointer is
    // valid for the whole call.
    ASSERT_TRUE(point->insertMarker(icon(2).get(), -1));
    // The original icon is child 0, so the appended one is child 1.
    QxSpatial* added = layoutOf(point).getChild(1);
    QxSpatialContext* pickable = added->getContext(tags().getOrCreateTag("pickable"));
    ASSERT_TRUE(pickable && pickable->asPickableContext());
    EXPECT_EQ(pickable->asPickableContext()->getCallbacks().size(), 1u);
    QxStateSet* pass = added->asVisual()->getModel()->getRenderBatches()[0]->getTechnique()->getPassStateSet(0);
    EXPECT_TRUE(pass->getShaderParameters()->ownsValue(pass->getShaderParameters()->getValueIndex("uLayerAlpha")));
    point->setLayer(nullptr, true);
}

TEST_F(PointTest, SettingsAreNormalisedOrRefused)
{
    QxEngine::QxRefPtr<QxPoint> point = make(pointWith({icon()}));
    ASSERT_TRUE(point);
    // Refers into the point's private part, so the counts below are live and the reference is good
    // for as long as the point.
    QxTransformerStack& stack = *point->getPointPrivate()->getTransformers();

    // The camera-facing step sits once, right after the constraints.
    EXPECT_FALSE(point->isForceFrontFaceEnabled());
    // Enabled twice on purpose: the stack must go from two transformers to three and not to four,
    // and disabling it once must bring it back to two.
    point->setForceFrontFace(true);
    point->setForceFrontFace(true);
    EXPECT_TRUE(point->isForceFrontFaceEnabled());
    EXPECT_EQ(stack.getNbTransformers(), 3u);
    point->setForceFrontFace(false);
    EXPECT_FALSE(point->isForceFrontFaceEnabled());
    EXPECT_EQ(stack.getNbTransformers(), 2u);

    // Out-of-range values are not refused but brought into range: 5 and -1 both come back as 1,
    // and 0 stays 0.
    point->setOrientationConstraints(QxEngine::QxOrientationConstraints{5, 0, -1});
    const QxEngine::QxOrientationConstraints constraints = point->getOrientationConstraints();
    EXPECT_EQ(std::vector<int>({constraints.mHeading, constraints.mPitch, constraints.mRoll}),
              std::vector<int>({1, 0, 1}));

    // Fitting needs a rectangle.
    EXPECT_FALSE(point->setSizePolicy(QxEngine::eFitRectangle));
    // A refused policy must leave the previous one in force, not a half-made switch.
    EXPECT_EQ(point->getSizePolicy(), QxEngine::eConstantScale);
    // Has to come before the second attempt: the same call that was refused above succeeds once
    // there is a rectangle.
    point->setBoundingRect(4, 2);
    // Start at zero, so a getter that writes nothing fails the checks.
    float width = 0;
    float height = 0;
    point->getBoundingRect(width, height);
    EXPECT_EQ(width, 4.0f);
    EXPECT_EQ(height, 2.0f);
    EXPECT_TRUE(point->setSizePolicy(QxEngine::eFitRectangle));
    EXPECT_EQ(point->getSizePolicy(), QxEngine::eFitRectangle);

    point->setAnchorPosition(QxEngine::eTopLeft);
    EXPECT_EQ(point->getAnchorPosition(), QxEngine::eTopLeft);
    point->setGeometryConstantSizeDistance(25.0f);
    EXPECT_EQ(point->getGeometryConstantSizeDistance(), 25.0f);
}

// Drawing on top switches the depth test of every marker off, those added later included; the z-index
// reaches every marker.
TEST_F(PointTest, DrawOnTopAndZIndexReachEveryMarker)
{
    // Two markers come with the descriptor and a third is inserted later, so both ways a marker
    // can enter the point are covered.
    QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({icon(), icon()});
    descriptor->mDrawOnTop = true;
    descriptor->mZIndex = 7;
    QxEngine::QxRefPtr<QxPoint> point = make(descriptor);
    ASSERT_TRUE(point);
    ASSERT_TRUE(point->insertMarker(icon().get(), -1));
    EXPECT_TRUE(point->isDrawnOnTop());
    EXPECT_EQ(point->getZIndex(), 7);
    // Each marker carries its own state set and its own z-index, so a setting that reached only
    // the first marker would show here.
    for (const QxRefPtr<QxSpatial>& node : layoutOf(point).getChildren()) {
        QxRenderingTechniqueInstance* technique =
            node->asVisual()->getModel()->getRenderBatches()[0]->getTechnique();
        EXPECT_FALSE(technique->getPassStateSet(0)->getDepthState()->isEnabled());
        EXPECT_EQ(node->asVisual()->getZIndex(), 7);
    }
}

// The multiline policies lay words out: each text becomes one marker per word, written into copies of the
// descriptor, and such points have no constant-size step.
TEST_F(PointTest, MultilinePointsHaveOneTextMarkerPerWord)
{
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    ASSERT_TRUE(loadFont());
    // The transformer count tells whether the constant-size step is there: 2 with it, 1 without.
    struct Case
    {
        QxEngine::QxSizePolicy policy;
        std::vector<std::string> texts;
        unsigned transformers;
    };
    const Case cases[] = {
        {QxEngine::eConstantScale, {"A B", "icon"}, 2},
        {QxEngine::eFitRectangle, {"A B", "icon"}, 2},
        {QxEngine::eRectangleMultiline, {"A", "B", "icon"}, 1},
        {QxEngine::eFixedRectangleMultiline, {"A", "B", "icon"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        // Kept in a variable so that its text can be read again after the point has been made.
        QxEngine::QxRefPtr<QxTextMarkerDescriptor> words = text("A B");
        QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({words, icon()});
        descriptor->mSizePolicy = c.policy;
        // Set for all the policies, so that the cases differ in nothing but the policy; the
        // fitting one could not do without a rectangle.
        descriptor->mBoundingRectWidth = 10;
        descriptor->mBoundingRectHeight = 5;
        QxEngine::QxRefPtr<QxPoint> point = make(descriptor);
        ASSERT_TRUE(point);
        std::vector<std::string> texts;
        for (unsigned i = 0; i < point->getNbMarkers(); ++i) {
            // Null for the icon, which the list of texts then records as "icon". The split must
            // leave it in its place after the words.
            Qx3DModule::QxTextMarker* marker = point->editMarker(i)->asTextMarker();
            texts.push_back(marker ? marker->getText() : "icon");
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(layoutOf(point).getNumChildren(), c.texts.size());
        EXPECT_EQ(layoutOf(point).getChild(0)->getName(), "textNode");
        EXPECT_EQ(words->mText, "A B") << "the caller's descriptor is left as it was";
        EXPECT_EQ(point->getPointPrivate()->getTransformers()->getNbTransformers(), c.transformers);
    }
}

// A text marker shows its descriptor's text and colour and changes them on its label.
TEST_F(PointTest, ATextMarkerChangesItsLabel)
{
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    ASSERT_TRUE(loadFont());
    QxEngine::QxRefPtr<QxTextMarkerDescriptor> hall = text("Hall");
    // Red, green and blue all differ, so swapped channels would be noticed.
    hall->mColor = QxEngine::QxColor{1.0f, 0.5f, 0.25f, 1.0f};
    hall->mScale = 2.0;
    QxEngine::QxRefPtr<QxPoint> point = make(pointWith({hall}));
    ASSERT_TRUE(point);
    QxEngine::QxRefPtr<Qx3DModule::QxMarker> handle = point->editMarker(0);
    ASSERT_TRUE(handle->asTextMarker());
    EXPECT_EQ(handle->asIconMarker(), nullptr);
    Qx3DModule::QxTextMarker& marker = *handle->asTextMarker();
    // Turns a colour into a vector, which googletest can compare and print without help from the
    // colour type.
    auto rgba = [](const QxEngine::QxColor& c) {
        return std::vector<float>({c.mRed, c.mGreen, c.mBlue, c.mAlpha});
    };

    EXPECT_EQ(marker.getText(), "Hall");
    EXPECT_EQ(rgba(marker.getColor()), std::vector<float>({1.0f, 0.5f, 0.25f, 1.0f}));
    EXPECT_FLOAT_EQ(marker.getScale(), 2.0f);
    QxSpatial* label = layoutOf(point).getChild(0);
    // The label's x scale follows the width of its text. It is read again through the same pointer
    // after the text changes, so the label has to be altered in place and not replaced by a new
    // node.
    const float wide = label->getLocalTransform().getScale().x();

    EXPECT_TRUE(marker.setText("Hall 12"));
    EXPECT_EQ(marker.getText(), "Hall 12");
    EXPECT_GT(label->getLocalTransform().getScale().x(), wide) << "the longer text makes a wider label";
    EXPECT_TRUE(marker.setTextAttributes(QxTextMarkerDescriptor::eOutline));
    EXPECT_EQ(marker.getTextAttributes(), 1u);
    marker.setColor(QxEngine::QxColor{0.0f, 0.5f, 1.0f, 0.5f});
    EXPECT_EQ(rgba(marker.getColor()), std::vector<float>({0.0f, 0.5f, 1.0f, 0.5f}));
    marker.setScale(3.0f);
    EXPECT_FLOAT_EQ(marker.getScale(), 3.0f);
}

// Without a text label manager a text marker keeps what it has.
TEST_F(PointTest, ATextMarkerWithoutFontEngineKeepsItsText)
{
    // Built by hand, because the factory makes no text marker without a font. The triangle only
    // gives the visual some geometry.
    QxRefPtr<QxVisual> label(makeVisual(
        "textNode", {makeBatch("P3f", {QxVec3f(), QxVec3f(1, 0, 0), QxVec3f(0, 1, 0)}, QxGeometry::eTriangles)}));
    QxEngine::QxRefPtr<Qx3DModule::QxTextMarker> marker(new Qx3DModule::QxTextMarker());
    // The null stands where the text label manager would go. The "A" and the 0 are the text and
    // the attributes that the refused calls below must leave alone.
    marker->setPrivate(new QxTextMarkerVisual(&viewer(), nullptr, label.get(), "A", 0));
    EXPECT_FALSE(marker->setText("B"));
    EXPECT_EQ(marker->getText(), "A");
    EXPECT_FALSE(marker->setTextAttributes(QxTextMarkerDescriptor::eOutline));
    EXPECT_EQ(marker->getTextAttributes(), 0u);
    // No scale has been given to this marker, and it reports -1 for that, not 1.
    EXPECT_EQ(marker->getScale(), -1.0f);
    EXPECT_FALSE(marker->getVisual()->getLocalBounds().isValid());
}

// Once laid out for a still camera, a point's nodes leave the update pass; a move or a setting brings them
// back for the next update, which puts the point where it was asked.
TEST_F(PointTest, AStillPointRestsUntilItChanges)
{
    viewer().updateProjection(400, 400);
    lookDownAtTheMarkers();
    QxEngine::QxRefPtr<QxPoint> point = make(pointWith({icon()}));
    ASSERT_TRUE(point);
    point->setLayer(markers, true);
    QxNode& node = nodeOf(point);
    QxNode* anchorNode = child(child(child(&node)));
    ASSERT_NE(anchorNode, nullptr);
    ASSERT_EQ(anchorNode->getName(), "anchorNode");
    // Both flags must be clear on each node: one for the node's own work, one for work further
    // down, which would still draw the pass into the chain. The walk stops at the layout node,
    // because the icon's visual is no QxNode, so the icon is checked separately.
    const auto expectResting = [&](const char* when) {
        SCOPED_TRACE(when);
        for (QxSpatial* spatial = &node; spatial; spatial = child(spatial)) {
            EXPECT_FALSE(spatial->hasUpdateWork()) << spatial->getName();
            EXPECT_FALSE(spatial->hasDescendantUpdateWork()) << spatial->getName();
        }
        EXPECT_FALSE(layoutOf(point).getChild(0)->hasUpdateWork());
    };
    for (int i = 0; i < 3; ++i)
        viewer().update();
    expectResting("laid out");

    // The first update must already put the point in place, and only the one after it has to find
    // the point at rest.
    point->setPosition(scene(3, 4, 0), true);
    viewer().update();
    EXPECT_NEAR(node.getWorldTransform().getTranslation().x(), 3.0f, 1e-4f);
    EXPECT_NEAR(node.getWorldTransform().getTranslation().y(), 4.0f, 1e-4f);
    viewer().update();
    expectResting("moved");

    // A copy of the translation under the default bottom anchor, not a reference, so it still
    // holds the old value once the anchor has changed.
    const QxVec3f centred = anchorNode->getLocalTransform().getTranslation();
    point->setAnchorPosition(QxEngine::eTopLeft);
    viewer().update();
    EXPECT_NE(anchorNode->getLocalTransform().getTranslation(), centred);
    viewer().update();
    expectResting("anchored");
    point->setLayer(nullptr, true);
}

// Points leaving a layer of many: the layer's bound is recomputed once, at the next pass, not at each
// removal (which made tearing down many points cost the square of their number); what it covers then is
// the points that stayed. A point still in the layer reads where it stands after its layer moved.
TEST_F(PointTest, PointsLeavingALayerOfManyNoLongerWidenItsBoundWhichIsRecomputedOnce)
{
    // Counts how often the bound of the node it hangs on is recomputed. Calls of any other kind
    // are left out, so the number is one per recomputation.
    struct CountingBoundCallback : QxSpatialCallback
    {
        void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial*, QxNodeVisitor*) override
        {
            if (type == QxSpatial::eUpdateBoundCallback)
                ++mCalls;
        }
        void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor*) override {}
        int mCalls = 0;
    };
    // The layer's own node, whose bound covers the points filed in the layer.
    QxNode& root = *markers->getHostedPrivate()->getLayer()->getNode();
    viewer().updateProjection(400, 400);
    lookDownAtTheMarkers();
    // Gives an empty box as long as the node has no bound, instead of dereferencing null.
    const auto extent = [&] {
        QxBoundingBox box;
        if (root.getBound())
            box.expand(*root.getBound());
        return box;
    };
    std::vector<QxEngine::QxRefPtr<QxPoint>> near;
    std::vector<QxEngine::QxRefPtr<QxPoint>> far;
    // Every third point is far, which makes 20 far and 40 near. The far ones lie from (500, -400)
    // to (557, -457), the near ones between (0, 0) and (9, 5). The two groups are kept apart so
    // that the far ones can leave while the near ones stay.
    for (int i = 0; i < 60; ++i) {
        QxEngine::QxRefPtr<QxPoint> point = make(pointWith({icon()}));
        ASSERT_TRUE(point);
        const bool isFar = i % 3 == 0;
        point->setPosition(isFar ? scene(500 + i, -400 - i, 0) : scene(i % 10, i / 10, 0), true);
        point->setLayer(markers, true);
        (isFar ? far : near).push_back(point);
    }
    viewer().update();
    // First makes sure that the far points did widen the bound; otherwise its shrinking later
    // would mean nothing.
    ASSERT_GT(extent().getMax().x(), 500.0f);
    ASSERT_LT(extent().getMin().y(), -400.0f);

    // Attached only after the update, so the count starts at zero with the bound up to date.
    QxRefPtr<CountingBoundCallback> counter(new CountingBoundCallback());
    root.addUpdateBoundCallback(counter.get());
    for (const QxEngine::QxRefPtr<QxPoint>& point : far)
        point->setLayer(nullptr, true);
    // All 20 removals have happened by now, and none of them may have triggered a recomputation;
    // they only leave the bound to be redone by the next pass.
    EXPECT_EQ(counter->mCalls, 0) << "the removals recomputed the layer's bound";
    viewer().update();
    EXPECT_EQ(counter->mCalls, 1);
    const QxBoundingBox left = extent();
    // The points left reach x = 9 and y = 5. The limits of 20 leave room for the size of the icons
    // and still rule out any far point.
    EXPECT_LT(left.getMax().x(), 20.0f);
    EXPECT_GT(left.getMin().y(), -20.0f);
    EXPECT_GE(left.getMax().y(), 5.0f);

    root.editLocalTransform().setTranslation(QxVec3f(0, 0, 7));
    // The local transform was edited directly, so the world transforms below have to be marked as
    // out of date. No update follows, which means reading the position must bring them up to date
    // by itself.
    root.setWorldTransformDirty(true, true);
    // The last near point is number 59, since 59 % 3 is 2: x is 59 % 10 = 9, y is 59 / 10 = 5, and
    // its z of 0 is raised to 7 by the layer.
    const QxPosition at = near.back()->getPosition();
    EXPECT_NEAR(at.mXOrLongitude, 9.0, 1e-3);
    EXPECT_NEAR(at.mYOrLatitude, 5.0, 1e-3);
    EXPECT_NEAR(at.mZOrAltitude, 7.0, 1e-3);
    root.removeUpdateBoundCallback(counter.get());
    for (const QxEngine::QxRefPtr<QxPoint>& point : near)
        point->setLayer(nullptr, true);
}

// Every size policy comes to rest once laid out, whether its words fit the rectangle or were hidden before
// the update pass ever visited them: idle ticks then skip the point altogether.
TEST_F(PointTest, EveryPolicyRestsOnceLaidOutWithItsWordsShownOrHidden)
{
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    ASSERT_TRUE(loadFont());
    // With deferred rendering off, the labels are not left for a later frame, so a fixed number of
    // updates is enough for the point to settle.
    viewer().getTextLabelManager()->setDeferredRendering(false);
    viewer().updateProjection(400, 400);
    lookDownAtTheMarkers();
    // The one number serves as both the width and the height of the rectangle.
    struct Case
    {
        QxEngine::QxSizePolicy policy;
        float rectangle;
    };
    // Each multiline policy runs with a rectangle of 0.01, too small for the words, and with one
    // of 10. The hidden words matter because a node the pass does not visit could keep its update
    // work for ever.
    const Case cases[] = {
        {QxEngine::eConstantScale, 10.0f},           {QxEngine::eRectangleMultiline, 0.01f},
        {QxEngine::eRectangleMultiline, 10.0f},      {QxEngine::eFixedRectangleMultiline, 0.01f},
        {QxEngine::eFixedRectangleMultiline, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << c.policy << ", rectangle " << c.rectangle);
        QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({icon(), text("Level two east")});
        descriptor->mSizePolicy = c.policy;
        descriptor->mBoundingRectWidth = c.rectangle;
        descriptor->mBoundingRectHeight = c.rectangle;
        QxEngine::QxRefPtr<QxPoint> point = make(descriptor);
        ASSERT_TRUE(point);
        point->setLayer(markers, true);
        for (int i = 0; i < 4; ++i)
            viewer().update();
        // The walk ends here on purpose: above the layout node there is a single chain, below it
        // stand the icon and three words side by side.
        QxNode* layout = &layoutOf(point);
        for (QxSpatial* spatial = &nodeOf(point); spatial;
             spatial = spatial == layout ? nullptr : child(spatial)) {
            EXPECT_FALSE(spatial->hasUpdateWork()) << spatial->getName();
            EXPECT_FALSE(spatial->hasDescendantUpdateWork()) << spatial->getName();
        }
        point->setLayer(nullptr, true);
    }
}

// A new rectangle or a switch to a multiline policy flows the words again at the next update, with the
// camera still: the words' lines, and whether they show, follow each change; the layout rests after it.
TEST_F(PointTest, MultilineWordsFlowAgainForANewRectangleOrPolicyWithTheCameraStill)
{
    REQUIRE_LABEL_FONT(QX_TEST_FONT);
    ASSERT_TRUE(loadFont());
    viewer().getTextLabelManager()->setDeferredRendering(false);
    viewer().updateProjection(400, 400);
    lookDownAtTheMarkers();
    // Lines: a word left of or under the one before it starts a line. 0: the words are hidden.
    const auto linesOf = [&](const QxEngine::QxRefPtr<QxPoint>& point) {
        QxNode& layout = layoutOf(point);
        // The first word always opens a line, so a visible text counts at least 1.
        int lines = 1;
        for (int i = 0; i < static_cast<int>(layout.getNumChildren()); ++i) {
            // One hidden word is enough for the answer 0, as the words are expected to be hidden
            // together.
            QxSpatialContext* cull = contextOf(*layout.getChild(i), "cull");
            if (cull && cull->asIntContext() && cull->asIntContext()->getValue() == eCullInactive)
                return 0;
            // Only x is compared, and equality counts as a new line, because words stacked one per
            // line may share the same x. With x at 0, 4 and 9 there is one line, at 0, 4 and 0
            // two, and at 0, 0 and 0 three.
            if (i > 0 && layout.getChild(i)->getLocalTransform().getTranslation().x() <=
                             layout.getChild(i - 1)->getLocalTransform().getTranslation().x())
                ++lines;
        }
        return lines;
    };
    // The policy and the rectangle to apply, and the number of lines linesOf has to report
    // afterwards.
    struct Step
    {
        QxEngine::QxSizePolicy policy;
        float width, height;
        int lines;
    };
    // Short names for the table below. Under the same rectangle of 1000 by 10000 the scaled policy
    // gives one line and the fixed one three, so a switch of policy alone has to flow the words
    // again.
    const QxEngine::QxSizePolicy fixed = QxEngine::eFixedRectangleMultiline;
    const QxEngine::QxSizePolicy scaled = QxEngine::eRectangleMultiline;
    // The first step makes the point; each next one changes it.
    const std::vector<std::vector<Step>> cases = {
        {{fixed, 100, 1, 1}, {fixed, 1, 100, 3}, {fixed, 0, 0, 0}, {fixed, 100, 1, 1}},
        {{scaled, 0.01f, 0.01f, 0}, {scaled, 1000, 10000, 1}, {fixed, 1000, 10000, 3}, {scaled, 0.01f, 0.01f, 0}},
        // No rectangle at all (the descriptor's default): nothing fits, under either policy.
        {{fixed, -1, -1, 0},
         {fixed, 100, 1, 1},
         {fixed, -1, -1, 0},
         {scaled, -1, -1, 0},
         {scaled, 1000, 10000, 1}},
    };
    for (const std::vector<Step>& steps : cases) {
        QxEngine::QxRefPtr<QxPointDescriptor> descriptor = pointWith({text("Level two east")});
        descriptor->mSizePolicy = steps[0].policy;
        descriptor->mBoundingRectWidth = steps[0].width;
        descriptor->mBoundingRectHeight = steps[0].height;
        QxEngine::QxRefPtr<QxPoint> point = make(descriptor);
        ASSERT_TRUE(point);
        // Three words and no icon, so linesOf compares nothing but words.
        ASSERT_EQ(layoutOf(point).getNumChildren(), 3u);
        point->setLayer(markers, true);
        for (int i = 0; i < 4; ++i)
            viewer().update();
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE(testing::Message()
                         << "policy " << step.policy << ", rectangle " << step.width << " x " << step.height);
            if (i > 0) {
                // Both settings are applied before a single update, even where only one of them
                // differs from the step before. The multiline policies are accepted without a
                // valid rectangle, unlike the fitting one; they just hide the words.
                point->setBoundingRect(step.width, step.height);
                EXPECT_TRUE(point->setSizePolicy(step.policy));
                viewer().update();
            }
            EXPECT_EQ(linesOf(point), step.lines);
            // The update above lays the words out, and this one, with nothing changed since, must
            // leave no work behind.
            viewer().update();
            EXPECT_FALSE(layoutOf(point).hasUpdateWork()) << "the layout rests";
        }
        point->setLayer(nullptr, true);
    }
}
