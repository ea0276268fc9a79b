#include "objects/PointTestSupport.h"

#include "animation/QxStackedScale.h"
#include "animation/QxVec3AnimationTarget.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "objects/QxAnchorTransformer.h"
#include "objects/QxLineFlow.h"
#include "objects/QxMarkerLayout.h"
#include "objects/QxOrientationConstraintTransformer.h"
#include "objects/QxPointScaleCallback.h"
#include "objects/QxSizePolicyContext.h"
#include "objects/QxTransformerStack.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformSnapshotContext.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "support/ExpectNear.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A point's layout node with its markers (half width, half height each), its size-policy context and its
// layout, and the two passes of a frame.
struct LayoutScene
{
    QxSpatialTagMap tags;
    QxCamera2 camera{true};
    QxTransformUpdateVisitor transformPass{tags, false};
    QxUpdateVisitor updatePass{tags, &camera};
    QxRefPtr<QxNode> root{new QxNode()};
    QxNode* layoutNode = new QxNode();
    QxRefPtr<QxSizePolicyContext> sizePolicy;
    QxRefPtr<QxStackedScale> scale{new QxStackedScale()};
    QxRefPtr<QxMarkerLayout> layout;

    LayoutScene(QxEngine::QxSizePolicy policy, float rectWidth, float rectHeight,
                const std::vector<std::pair<float, float>>& markers, float wordGap = 0.0f)
        : sizePolicy(new QxSizePolicyContext(policy, rectWidth, rectHeight))
    {
        updatePass.setCullingEnabled(false);
        layout = new QxMarkerLayout(sizePolicy.get(), scale.get(), tags.getOrCreateTag("cull"),
                                    tags.getOrCreateTag("nodechildrenlayout"), wordGap);
        root->addChild(layoutNode);
        layoutNode->addUpdateCallback(layout.get());
        layoutNode->addUpdateBoundCallback(layout.get());
        for (size_t i = 0; i < markers.size(); ++i)
            layoutNode->addChild(markerQuad("marker" + std::to_string(i), markers[i].first, markers[i].second));
    }

    // True when the update pass reported a change.
    bool frame()
    {
        root->accept(transformPass);
        updatePass.beginFrame();
        root->accept(updatePass);
        camera.setChanged(false);
        return updatePass.hasChanged();
    }

    // The update notification alone, as the update pass gives it.
    bool update()
    {
        updatePass.beginFrame();
        layout->notifyUpdate(QxSpatial::eUpdateCallback, layoutNode, &updatePass);
        camera.setChanged(false);
        return updatePass.hasChanged();
    }

    QxSpatial* marker(int i) const { return layoutNode->getChild(i); }

    // The marker's cull mode: eCullNoMode without a context.
    int cullMode(int i)
    {
        const QxSpatialContext* context = marker(i)->getContext(tags.getOrCreateTag("cull"));
        const QxIntContext* value = context ? context->asIntContext() : nullptr;
        return value ? value->getValue() : eCullNoMode;
    }
};

// Where the marker's own box (its content, centred on its origin) lands in the layout node, and its scale.
struct Placement
{
    QxVec3f center;
    float scale;
};

Placement placementOf(const QxSpatial& marker)
{
    const QxTransform& local = marker.getLocalTransform();
    return Placement{local.getTranslation(),
                     QxTransform::transformVector(local.getMatrix(), QxVec3f(1, 0, 0)).length()};
}

void expectPlaced(const QxSpatial& marker, const QxVec3f& center, float scale, const std::string& what)
{
    const Placement placement = placementOf(marker);
    expectNear(placement.center, center, what + " centre");
    EXPECT_NEAR(placement.scale, scale, 1e-5f) << what << " scale";
}

} // namespace

TEST(MarkerLayout, OneLineCentresTheMarkersSideBySide)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<float, float>> markers;
        std::vector<float> centers;
        QxVec3f boundExtent;
    };
    // The gap is 0.005714 of the tallest half height.
    const Case cases[] = {
        {"one marker", {{1.5f, 0.5f}}, {0.0f}, QxVec3f(1.5f, 0.5f, 0)},
        {"two markers", {{1, 0.5f}, {2, 1}}, {-2.002857f, 1.002857f}, QxVec3f(3.002857f, 1, 0)},
        {"three markers", {{1, 1}, {1, 1}, {1, 1}}, {-2.005714f, 0.0f, 2.005714f}, QxVec3f(3.005714f, 1, 0)},
    };
    for (const Case& c : cases) {
        LayoutScene scene(QxEngine::eConstantScale, -1, -1, c.markers);
        for (int i = 0; i < 3; ++i)
            scene.frame();
        for (size_t i = 0; i < c.centers.size(); ++i)
            expectPlaced(*scene.marker(int(i)), QxVec3f(c.centers[i], 0, 0), 1.0f,
                         std::string(c.what) + " marker " + std::to_string(i));
        const QxBoundingBox* bound = scene.layoutNode->getBound()->asBoundingBox();
        ASSERT_NE(bound, nullptr) << c.what;
        expectNear(bound->getExtent(), c.boundExtent, std::string(c.what) + " bound");
        EXPECT_FALSE(scene.sizePolicy->isChanged()) << c.what;

        // A still point is not laid out again.
        EXPECT_FALSE(scene.frame()) << c.what;
    }
}

TEST(MarkerLayout, OneLineFollowsAMarkerThatGrows)
{
    LayoutScene scene(QxEngine::eConstantScale, -1, -1, {{1, 0.5f}, {1, 0.5f}});
    for (int i = 0; i < 3; ++i)
        scene.frame();
    expectPlaced(*scene.marker(1), QxVec3f(1.001428f, 0, 0), 1.0f, "before");

    // The first marker doubles: its content, not its placement, changes.
    scene.layoutNode->removeChildAt(0);
    scene.layoutNode->insertChild(markerQuad("wide", 2, 0.5f), 0);
    EXPECT_TRUE(scene.frame());
    scene.frame();
    expectPlaced(*scene.marker(0), QxVec3f(-1.001428f, 0, 0), 1.0f, "wide");
    expectPlaced(*scene.marker(1), QxVec3f(2.001428f, 0, 0), 1.0f, "after");
}

TEST(MarkerLayout, FitRectangleScalesThePointSoTheLineFitsTheRectangle)
{
    struct Case
    {
        const char* what;
        std::pair<float, float> marker;
        float rectWidth, rectHeight;
        float factor;
    };
    const Case cases[] = {
        {"too wide", {4, 1}, 4, 4, 0.5f},
        {"exactly the rectangle", {2, 2}, 4, 4, 1.0f},
        {"small: grows by the height", {1, 0.25f}, 8, 1, 2.0f},
        {"one axis equal", {4, 1}, 8, 8, 4.0f},
        {"no rectangle", {4, 1}, -1, -1, 1.0f},
    };
    for (const Case& c : cases) {
        LayoutScene scene(QxEngine::eFitRectangle, c.rectWidth, c.rectHeight, {c.marker});
        QxRefPtr<QxPointScaleCallback> scaleCallback(
            new QxPointScaleCallback(scene.scale.get(), scene.sizePolicy.get()));
        scene.root->addUpdateBoundCallback(scaleCallback.get());
        scene.frame();
        EXPECT_FLOAT_EQ(scene.sizePolicy->getScaleFactor(), c.factor) << c.what;
        expectNear(scene.scale->getTarget()->getVector(), QxVec3f(c.factor, c.factor, c.factor), c.what);
    }

    // The other policies leave the point's scale alone.
    LayoutScene scene(QxEngine::eConstantScale, 4, 4, {{4, 1}});
    QxRefPtr<QxPointScaleCallback> scaleCallback(
        new QxPointScaleCallback(scene.scale.get(), scene.sizePolicy.get()));
    scene.root->addUpdateBoundCallback(scaleCallback.get());
    scene.frame();
    expectNear(scene.scale->getTarget()->getVector(), QxVec3f(1, 1, 1), "constant scale");
}

TEST(LineFlow, FlowsWordsIntoLinesOfTheRectangle)
{
    struct Case
    {
        const char* what;
        std::vector<QxVec2f> words;
        float scale, width, height, gap;
        size_t placed;
        float usedWidth, usedHeight;
        std::vector<std::vector<int>> lines;
    };
    const QxVec2f three(3, 1);
    const Case cases[] = {
        {"two lines", {three, three}, 1, 5, 2, 0, 2, 3, 2, {{0}, {1}}},
        {"one line", {three, three}, 1, 6, 2, 0, 2, 6, 1, {{0, 1}}},
        {"no room for a second line", {three, three}, 1, 5, 1, 0, 1, 3, 1, {{0}}},
        {"a word too tall", {QxVec2f(3, 3), three}, 1, 5, 2, 0, 0, 0, 0, {}},
        {"a word too wide ends the flow", {three, QxVec2f(6, 1), QxVec2f(1, 1)}, 1, 5, 5, 0, 1, 3, 1, {{0}}},
        {"scaled, with gaps",
         {QxVec2f(1, 0.5f), QxVec2f(1, 1), QxVec2f(1, 0.5f)},
         2,
         5,
         4,
         0.5f,
         3,
         5,
         3,
         {{0, 1}, {2}}},
        {"nothing to flow", {}, 1, 5, 5, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        QxLineFlow flow;
        EXPECT_EQ(flow.flow(c.words, c.scale, c.width, c.height, c.gap), c.placed) << c.what;
        EXPECT_FLOAT_EQ(flow.getUsedWidth(), c.usedWidth) << c.what;
        EXPECT_FLOAT_EQ(flow.getUsedHeight(), c.usedHeight) << c.what;
        std::vector<std::vector<int>> lines;
        for (const QxLineFlow::Line& line : flow.getLines()) {
            lines.emplace_back();
            for (const QxLineFlow::Item& item : line.mItems)
                lines.back().push_back(item.mIndex);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
    }

    // Items carry their scaled sizes; a line its words and gaps, and its tallest word.
    QxLineFlow flow;
    flow.flow({QxVec2f(1, 0.5f), QxVec2f(1, 1)}, 2, 5, 4, 0.5f);
    ASSERT_EQ(flow.getLines().size(), 1u);
    const QxLineFlow::Line& line = flow.getLines()[0];
    EXPECT_FLOAT_EQ(line.mWidth, 5);
    EXPECT_FLOAT_EQ(line.mHeight, 2);
    EXPECT_FLOAT_EQ(line.mItems[0].mWidth, 2);
    EXPECT_FLOAT_EQ(line.mItems[0].mHeight, 1);
}

// Words of 1 x 0.5 in a 10 x 4 rectangle with a word gap of 0.1, under a camera that looks straight down:
// the scale is 0.06 times its height.
TEST(MarkerLayout, RectangleMultilineHidesTheWordsWhileTheyDoNotFit)
{
    LayoutScene scene(QxEngine::eRectangleMultiline, 10, 4, {{0.5f, 0.25f}, {0.5f, 0.25f}}, 0.1f);
    auto expectShown = [&](const std::string& what) {
        // Scale 3: words 3 wide with a gap of 0.3, one line 6.3 wide and 1.5 high, centred.
        expectPlaced(*scene.marker(0), QxVec3f(-1.65f, 0, 0), 3.0f, what + ", first word");
        expectPlaced(*scene.marker(1), QxVec3f(1.65f, 0, 0), 3.0f, what + ", second word");
        EXPECT_EQ(scene.cullMode(0), eCullNoMode) << what;
        EXPECT_EQ(scene.cullMode(1), eCullNoMode) << what;
    };

    scene.camera.setPosition(QxVec3f(0, 0, 50));
    EXPECT_TRUE(scene.update());
    expectShown("at 50");
    EXPECT_FALSE(scene.layout->needsLayout());

    // At 200 the scale is 12: a word is wider than the rectangle.
    scene.camera.setPosition(QxVec3f(0, 0, 200));
    EXPECT_TRUE(scene.update());
    EXPECT_EQ(scene.cullMode(0), eCullInactive);
    EXPECT_EQ(scene.cullMode(1), eCullInactive);
    // At 120 (scale 7.2) only the first word fits.
    scene.camera.setPosition(QxVec3f(0, 0, 120));
    scene.update();
    EXPECT_EQ(scene.cullMode(0), eCullInactive);
    EXPECT_EQ(scene.cullMode(1), eCullInactive);

    // Back at 50 the words show again where they were: their sizes are the ones first measured.
    scene.camera.setPosition(QxVec3f(0, 0, 50));
    EXPECT_TRUE(scene.update());
    expectShown("back at 50");
    EXPECT_NE(scene.marker(0)->getContext(scene.tags.getOrCreateTag("nodechildrenlayout")), nullptr);
}

TEST(MarkerLayout, RectangleMultilineDoesNothingWhileTheCameraIsStill)
{
    LayoutScene scene(QxEngine::eRectangleMultiline, 10, 4, {{0.5f, 0.25f}, {0.5f, 0.25f}}, 0.1f);
    scene.camera.setPosition(QxVec3f(0, 0, 50));
    ASSERT_TRUE(scene.update());

    scene.marker(0)->editLocalTransform().setTranslation(QxVec3f(7, 7, 7));
    EXPECT_FALSE(scene.update());
    expectNear(scene.marker(0)->getLocalTransform().getTranslation(), QxVec3f(7, 7, 7), "untouched");

    // A camera that moves without changing the flow changes nothing either.
    scene.camera.setPosition(QxVec3f(30, -20, 50));
    EXPECT_FALSE(scene.update());
    expectNear(scene.marker(0)->getLocalTransform().getTranslation(), QxVec3f(7, 7, 7), "same flow");
}

// A view parallel to the ground never meets it, and one that points away from it meets it behind the
// camera: neither gives a scale, and the words stay hidden rather than being placed at an infinite or
// mirrored size.
TEST(MarkerLayout, RectangleMultilineWithoutAGroundInViewHidesTheWords)
{
    struct Case
    {
        const char* what;
        QxVec3f position, direction, up;
    };
    const Case cases[] = {
        {"level view", QxVec3f(0, 0, 10), QxVec3f(0, 1, 0), QxVec3f(0, 0, 1)},
        {"level view on the ground", QxVec3f(0, 0, 0), QxVec3f(0, 1, 0), QxVec3f(0, 0, 1)},
        {"looking up", QxVec3f(0, 0, 10), QxVec3f(0, 0.6f, 0.8f), QxVec3f(0, 0.8f, -0.6f)},
    };
    for (const Case& c : cases) {
        LayoutScene scene(QxEngine::eRectangleMultiline, 10, 4, {{0.5f, 0.25f}, {0.5f, 0.25f}}, 0.1f);
        scene.camera.setPosition(c.position);
        orient(scene.camera, c.direction, c.up);
        EXPECT_TRUE(scene.update()) << c.what;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(scene.cullMode(i), eCullInactive) << c.what;
            const QxMatrix4f& m = scene.marker(i)->getLocalTransform().getMatrix();
            for (int k = 0; k < 16; ++k)
                EXPECT_TRUE(std::isfinite(m[k])) << c.what;
        }
        EXPECT_TRUE(scene.layout->needsLayout()) << c.what;

        // Looking down again lays them out.
        scene.camera.setPosition(QxVec3f(0, 0, 50));
        orient(scene.camera, QxVec3f(0, 0, -1), QxVec3f(0, 1, 0));
        EXPECT_TRUE(scene.update()) << c.what;
        EXPECT_EQ(scene.cullMode(0), eCullNoMode) << c.what;
        expectPlaced(*scene.marker(1), QxVec3f(1.65f, 0, 0), 3.0f, c.what);
    }
}

TEST(MarkerLayout, FixedMultilineShrinksTheWordsUntilTheyFitOnce)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<float, float>> markers;
        float rectWidth, rectHeight, wordGap;
        float scale;
        std::vector<QxVec3f> centers;
    };
    const Case cases[] = {
        // Trial 1.485 (0.99 x the height of the rectangle over the word's) puts one word per line and
        // leaves the second out; the largest scale below it at which the second joins the first line is
        // 5/6, so the next trial, 0.99 x 5/6, fits both on one line.
        {"one step",
         {{1.5f, 0.5f}, {1.5f, 0.5f}},
         5,
         1.5f,
         0,
         0.825f,
         {QxVec3f(-1.2375f, 0, 0), QxVec3f(1.2375f, 0, 0)}},
        // Trials 1.98, 1.1423 and 0.99: two words on the top line, the third below, each line centred.
        {"two steps",
         {{1, 0.5f}, {1.5f, 0.5f}, {1, 0.5f}},
         6,
         2,
         0.2f,
         0.99f,
         {QxVec3f(-1.584f, 0.495f, 0), QxVec3f(1.089f, 0.495f, 0), QxVec3f(0, -0.495f, 0)}},
    };
    for (const Case& c : cases) {
        LayoutScene scene(QxEngine::eFixedRectangleMultiline, c.rectWidth, c.rectHeight, c.markers, c.wordGap);
        scene.update();
        for (size_t i = 0; i < c.centers.size(); ++i)
            expectPlaced(*scene.marker(int(i)), c.centers[i], c.scale,
                         std::string(c.what) + " word " + std::to_string(i));
        EXPECT_FALSE(scene.layout->needsLayout()) << c.what;

        // Laid out once: a later update leaves the words wherever they are.
        scene.marker(0)->editLocalTransform().setTranslation(QxVec3f(9, 9, 9));
        scene.camera.setPosition(QxVec3f(1, 2, 3));
        scene.update();
        expectNear(scene.marker(0)->getLocalTransform().getTranslation(), QxVec3f(9, 9, 9), c.what);
    }
}

// The search for a scale ends also when no scale can place a word; the words are then hidden.
TEST(MarkerLayout, FixedMultilineGivesUpOnARectangleWithoutRoom)
{
    struct Case
    {
        const char* what;
        float rectWidth, rectHeight;
    };
    const Case cases[] = {
        {"no rectangle (-1 x -1)", -1, -1},
        {"no height", 5, 0},
        {"negative width", -3, 4},
    };
    for (const Case& c : cases) {
        LayoutScene scene(QxEngine::eFixedRectangleMultiline, c.rectWidth, c.rectHeight, {{1, 0.5f}, {1, 0.5f}},
                          0.1f);
        EXPECT_TRUE(scene.update()) << c.what;
        EXPECT_EQ(scene.cullMode(0), eCullInactive) << c.what;
        EXPECT_EQ(scene.cullMode(1), eCullInactive) << c.what;
        EXPECT_FALSE(scene.layout->needsLayout()) << c.what;
        EXPECT_FALSE(scene.update()) << c.what;
    }
}

TEST(MarkerLayout, MultilineBoundIsTheRectangle)
{
    for (const QxEngine::QxSizePolicy policy :
         {QxEngine::eRectangleMultiline, QxEngine::eFixedRectangleMultiline}) {
        LayoutScene scene(policy, 6, 4, {{0.5f, 0.25f}}, 0.1f);
        scene.layoutNode->editLocalTransform().setTranslation(QxVec3f(1, 0, 0));
        scene.layoutNode->setWorldTransformDirty(true, true);
        scene.camera.setPosition(QxVec3f(0, 0, 50));
        scene.frame();
        // The words moved in the update pass: the next bound pass gives the node its bound again.
        scene.root->accept(scene.transformPass);
        const QxBoundingBox* local = scene.layoutNode->getLocalBound()->asBoundingBox();
        const QxBoundingBox* bound = scene.layoutNode->getBound()->asBoundingBox();
        ASSERT_TRUE(local && bound) << policy;
        expectNear(local->getCenter(), QxVec3f(), "local centre");
        expectNear(local->getExtent(), QxVec3f(3, 2, 0), "local extent");
        expectNear(bound->getCenter(), QxVec3f(1, 0, 0), "bound centre");
        expectNear(bound->getExtent(), QxVec3f(3, 2, 0), "bound extent");
    }
}

// The chain of a point: its node, the transformers' node, the anchor's node and the layout's node with two
// markers, through the viewer's two passes. The layout's bound reaches the anchor, which stands the line of
// markers on the point's position by its bottom middle; then a still point costs no change.
TEST(MarkerLayout, APointStandsOnItsPositionByTheBottomOfItsMarkers)
{
    QxSpatialTagMap tags;
    QxCamera2 camera(true);
    QxTransformUpdateVisitor transformPass(tags, false);
    QxUpdateVisitor updatePass(tags, &camera);
    updatePass.setCullingEnabled(false);

    QxRefPtr<QxNode> pointNode(new QxNode());
    pointNode->editLocalTransform().setTranslation(QxVec3f(10, 20, 0));
    QxNode* transformersNode = new QxNode();
    QxNode* anchorNode = new QxNode();
    QxNode* layoutNode = new QxNode();
    pointNode->addChild(transformersNode);
    transformersNode->addChild(anchorNode);
    anchorNode->addChild(layoutNode);
    anchorNode->setBoundFollowsLocalTransform(false);

    QxRefPtr<QxOrientationConstraintTransformer> constraints(new QxOrientationConstraintTransformer());
    constraints->setConstraints(QxEngine::QxOrientationConstraints{0, 0, 0});
    QxRefPtr<QxTransformerStack> transformers(new QxTransformerStack());
    transformers->addTransformer(constraints.get());
    QxRefPtr<QxTransformerStack> anchorStack(new QxTransformerStack());
    anchorStack->addTransformer(new QxAnchorTransformer(QxEngine::eBottom));
    QxRefPtr<QxSizePolicyContext> sizePolicy(new QxSizePolicyContext(QxEngine::eConstantScale, -1, -1));
    QxRefPtr<QxMarkerLayout> layout(new QxMarkerLayout(sizePolicy.get(), new QxStackedScale(),
                                                       tags.getOrCreateTag("cull"),
                                                       tags.getOrCreateTag("nodechildrenlayout"), 0.0f));
    const std::pair<QxNode*, QxSpatialCallback*> installed[] = {
        {transformersNode, transformers.get()}, {anchorNode, anchorStack.get()}, {layoutNode, layout.get()}};
    for (const auto& [node, callback] : installed) {
        node->addUpdateCallback(callback);
        node->addUpdateBoundCallback(callback);
    }
    QxVisual* first = markerQuad("first", 1, 0.5f);
    QxVisual* second = markerQuad("second", 2, 1);
    layoutNode->addChild(first);
    layoutNode->addChild(second);

    auto frame = [&] {
        pointNode->accept(transformPass);
        updatePass.beginFrame();
        pointNode->accept(updatePass);
        camera.setChanged(false);
        return updatePass.hasChanged();
    };
    for (int i = 0; i < 4; ++i)
        frame();

    expectNear(first->getWorldTransform().getTranslation(), QxVec3f(10 - 2.002857f, 21, 0), "first marker");
    expectNear(second->getWorldTransform().getTranslation(), QxVec3f(10 + 1.002857f, 21, 0), "second marker");
    const QxBoundingBox* bound = anchorNode->getBound()->asBoundingBox();
    ASSERT_NE(bound, nullptr);
    expectNear(bound->getMin(), QxVec3f(-3.002857f, 0, 0), "the markers' box in the point, min");
    expectNear(bound->getMax(), QxVec3f(3.002857f, 2, 0), "the markers' box in the point, max");

    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    expectNear(first->getWorldTransform().getTranslation(), QxVec3f(10 - 2.002857f, 21, 0), "still");
}
