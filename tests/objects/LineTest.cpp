/*
 * Tests lines from descriptor to drawn geometry: a factory turns a descriptor into a line, and the
 * tests read the resulting nodes, vertices, render states and shader values. The fixture loads a
 * dataset with two layers and offers helpers that build descriptors in the scene system and walk
 * from a line to its node, visual, batch and pass. Ribbons (type 1) are sampled along a path,
 * while line strips (type 0) keep their positions, and many tables run both kinds. Separate tests
 * cover descriptor copies, sample counts and positions in other coordinate systems, the last with
 * a projected dataset of its own.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "application/loading/QxLayerDescription.h"
#include "archive/QxInstanceFactory.h"
#include "bounds/QxBoundingBox.h"
#include "foundation/QxMetricSRS.h"
#include "foundation/QxPositionToolbox.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxSimpleLayer.h"
#include "lines/QxLineBuilder.h"
#include "lines/QxLinePrivate.h"
#include "lod/QxVisibilityRampFunction.h"
#include "objects/QxAlphaNode.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "objects/QxQueryContext.h"
#include "objects/QxTextureMatrixAnimation.h"
#include "positions/QxMetricSRSImpl.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexCursor.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "scene/QxQuery.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureSampler.h"
#include "tiles/QxQuadtreeLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Qx3DModule::QxLine;
using Qx3DModule::QxLineDescriptor;
using QxEngine::QxPosition;

namespace {

using Descriptor = QxEngine::QxRefPtr<QxLineDescriptor>;

// One vertex as read back from a line's vertex buffer, independent of that buffer's layout.
struct Vertex
{
    QxVec3f position;
    // Bytes, as the vertex buffer holds them; -1 without colours.
    std::array<int, 4> colour = {-1, -1, -1, -1};
};

// The pixels stay unset; the tests need the handle's identity and, for sampling, the texture
// behind it.
QxEngine::QxRefPtr<QxEngine::QxITexture> textureOf(int width, int height)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, width, height, 1));
    return QxEngine::QxRefPtr<QxEngine::QxITexture>(new QxEngine::QxTextureBinding(texture.get()));
}

// The texture in the first slot, which is what a sampler holds once the handle has been set on a
// line.
QxGraphicsTexture* imageOf(const QxEngine::QxRefPtr<QxEngine::QxITexture>& texture)
{
    return texture->asTextureBinding()->getTextureSlots().getTexture(0);
}

QxEngine::QxColor colour(float red, float green, float blue, float alpha = 1.0f)
{
    return QxEngine::QxColor{red, green, blue, alpha};
}

// Each test gets a new engine with the dataset loaded, so layers and lines of one test cannot
// reach another.
class LineTest : public ::testing::Test
{
protected:
    LineTest() : engine(datasetsXml({{"venue", {"ground", "roofs"}}}))
    {
        // A fatal ASSERT returns from its function and cannot be used in a constructor, so a
        // failed load is recorded here and the test still runs on.
        EXPECT_EQ(viewer().loadDataset(0), 0);
        ground = engine.engine().getLayerManager()->editLayer("ground");
    }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    QxEngine::QxPositionToolbox& toolbox() { return *engine.engine().getPositionToolbox(); }

    // A ribbon through the points, given in the scene system.
    Descriptor through(const std::vector<QxVec3f>& points)
    {
        // The positions carry the scene system, so building needs no projection; the fixture's
        // dataset has none.
        Descriptor descriptor = QxLineDescriptor::create();
        for (const QxVec3f& p : points)
            descriptor->mPositions.emplace_back(p.x(), p.y(), p.z(), toolbox().getSceneSRS());
        return descriptor;
    }

    // The result is null when the descriptor cannot be drawn, so callers check it before using the
    // helpers below.
    QxEngine::QxRefPtr<QxLine> build(const Descriptor& descriptor) { return factory.instantiate(descriptor); }

    TestEngine engine;
    // Declared after the engine because its initializer uses it: members are set up in the order
    // of their declaration and torn down in reverse.
    QxEngine::QxInstanceFactory factory{&engine.application(), &engine.engine()};
    QxEngine::QxRefPtr<QxEngine::QxLayer> ground;
};

QxSpatial& lineNode(const QxLine& line)
{
    return *line.getLinePrivate()->getNode();
}

// The line's node must have exactly one child, the visual. The cast is unchecked, so the
// expectation above it is what reports a different tree.
QxVisual& lineVisual(const QxLine& line)
{
    QxNode* node = lineNode(line).asNode();
    EXPECT_TRUE(node && node->getNumChildren() == 1);
    return *static_cast<QxVisual*>(node->getChild(0));
}

// A line is read as a single batch here: vertices, technique and pass all come from the first one.
QxRenderBatch& batchOf(const QxLine& line)
{
    return *lineVisual(line).getModel()->getRenderBatches()[0];
}

QxStateSet& passOf(const QxLine& line)
{
    return *batchOf(line).getTechnique()->getPassStateSet(0);
}

// Copies the vertices out of the buffer in their order, two for each pair of a ribbon and one for
// each position of a line strip.
std::vector<Vertex> verticesOf(const QxLine& line)
{
    QxVertexCursor cursor(batchOf(line).getGeometry()->getVertexBuffer());
    std::vector<Vertex> vertices(static_cast<size_t>(cursor.mBuffer->getNbVertices()));
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Position and colour are interleaved, so both advance by the same stride; the colour
        // pointer merely starts further into the vertex.
        const unsigned char* at = cursor.mPosition + i * cursor.mStride;
        std::memcpy(vertices[i].position.data(), at, sizeof(float) * 3);
        // Without a colour attribute the pointer is null and the colour stays at -1, which no byte
        // can equal.
        if (cursor.mColorPtr)
            for (int c = 0; c < 4; ++c)
                vertices[i].colour[c] = cursor.mColorPtr[i * cursor.mStride + c];
    }
    return vertices;
}

} // namespace

// The node tree a line is made of: "lineNode" with the descriptor's scale, the query context naming the
// line and its ID, and the alpha node that fades it by its height from the camera, over "lineVisual" with
// the descriptor's z-index.
TEST_F(LineTest, ALineIsANodeOverItsVisualThatQueriesFindAndItsHeightFades)
{
    // The values set here differ from one another so that each can be recognised where it comes
    // out: on the node, the visual, the query context and the alpha node.
    Descriptor descriptor = through({QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)});
    descriptor->mID = "A";
    descriptor->mZIndex = 5;
    descriptor->mScale = 2.0f;
    descriptor->mStartVisible = 1.0;
    descriptor->mFullyInvisible = 900.0;
    QxEngine::QxRefPtr<QxLine> line = build(descriptor);
    ASSERT_TRUE(line);

    EXPECT_EQ(line->getType(), 2);
    EXPECT_EQ(line->asLine(), line.get());
    EXPECT_EQ(line->asGeometry(), line.get());
    EXPECT_EQ(line->asPoint(), nullptr);
    // Building a line does not put it in a layer; that takes the setLayer call further down.
    EXPECT_FALSE(line->getLayer());

    QxSpatial& node = lineNode(*line);
    EXPECT_EQ(node.getName(), "lineNode");
    EXPECT_EQ(lineVisual(*line).getName(), "lineVisual");
    EXPECT_EQ(lineVisual(*line).getZIndex(), 5);
    EXPECT_EQ(line->getZIndex(), 5);
    EXPECT_EQ(node.getLocalTransform().getScale(), QxVec3f(2, 2, 2));

    const QxSpatialContext* context = node.getContext(viewer().getTagMap()->getOrCreateTag("query"));
    ASSERT_TRUE(context && context->asQueryContext());
    // The kinds are attributes with an empty value, and the ID is an attribute with its text. The
    // order counts as well, if the attributes are kept in a sequence.
    const QxQueryContext::Attributes expected = {
        {"Qx3DModule::QxLine", ""}, {"Qx3DModule::QxIGeometry", ""}, {"QxEngine::QxSpatial", ""}, {"ID", "A"}};
    EXPECT_EQ(context->asQueryContext()->getAttributes(), expected);
    EXPECT_EQ(line->getID(), "A");
    EXPECT_TRUE(line->getNotifyPOISelectedOnClick());

    QxAlphaNode* alpha = line->getLinePrivate()->getAlphaNode();
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->isVerticalDistanceOnly());
    // The alpha node hangs on the line's node as an update callback and not as a child, which is
    // why the visual can be the only child. It holds the visual as the drawable to fade.
    ASSERT_EQ(node.getUpdateCallbacks().size(), 1u);
    EXPECT_EQ(node.getUpdateCallbacks()[0].get(), alpha);
    ASSERT_EQ(alpha->getDrawables().size(), 1u);
    EXPECT_EQ(alpha->getDrawables()[0].get(), &lineVisual(*line));
    EXPECT_EQ(line->getVisibilityRamp().mStartVisible, 1.0f);
    EXPECT_EQ(line->getVisibilityRamp().mFullyInvisible, 900.0f);

    // Once in a layer, the engine's queries report the line by its ID and by its kind.
    line->setLayer(ground, true);
    const std::vector<std::pair<std::string, std::string>> conditions = {{"ID", "A"},
                                                                         {"class", "Qx3DModule::QxLine"}};
    // The query's "class" condition must match one of the bare kind names in the context, while
    // "ID" must match by value. One result each also shows that the line is not reported twice.
    for (const auto& [name, value] : conditions) {
        QxEngine::QxQuery query;
        query.where(name, QxEngine::QxQuery::eEqual, value);
        const auto found = engine.engine().query(query);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found.front().get(), line.get()) << name;
    }

    // The line keeps a descriptor of its own; without an ID nothing can report a tap as a place selection.
    descriptor->mID.clear();
    EXPECT_NE(line->getDescriptor().get(), descriptor.get());
    EXPECT_EQ(line->getDescriptor()->mID, "A");
    // The caller's descriptor, now without its ID, can be used again for a second line while the
    // first keeps its own.
    QxEngine::QxRefPtr<QxLine> anonymous = build(descriptor);
    ASSERT_TRUE(anonymous);
    EXPECT_FALSE(anonymous->getNotifyPOISelectedOnClick());
    EXPECT_EQ(anonymous->getID(), "");
}

// The factory must return null, and not a line without geometry, for input that gives nothing to
// draw.
TEST_F(LineTest, NothingIsBuiltOfWhatCannotBeDrawn)
{
    // Each row spoils one thing and leaves the rest valid, so a refusal can be traced to it.
    struct Case
    {
        const char* what;
        std::vector<QxVec3f> points;
        int type;
        float step;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no position", {}, 1, 1.0f},
        {"one position", {QxVec3f(1, 2, 3)}, 1, 1.0f},
        {"one position twice", {QxVec3f(1, 2, 3), QxVec3f(1, 2, 3)}, 1, 1.0f},
        {"one position, a line strip", {QxVec3f(1, 2, 3)}, 0, 1.0f},
        {"a path shorter than 1e-6", {QxVec3f(0, 0, 0), QxVec3f(1e-7f, 0, 0)}, 1, 1.0f},
        {"type 2", {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)}, 2, 1.0f},
        {"type -1", {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)}, -1, 1.0f},
        {"a step of 0", {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)}, 1, 0.0f},
        {"a negative step", {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)}, 1, -1.0f},
        {"a step that is not a number", {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)}, 1, nan},
    };
    // The repeated position shows that repeats are dropped before the positions are counted: two
    // equal ones are as few as one.
    for (const Case& c : cases) {
        Descriptor descriptor = through(c.points);
        descriptor->mLineType = c.type;
        descriptor->mSamplingStep = c.step;
        EXPECT_FALSE(build(descriptor)) << c.what;
    }

    // Degrees without a projection to place them (this dataset has none) convert to no place at all.
    Descriptor geographic = QxLineDescriptor::create();
    // Positions made without a system count as longitude and latitude in degrees.
    geographic->mPositions = {QxPosition(2.29, 48.85, 0.0), QxPosition(2.30, 48.86, 0.0)};
    EXPECT_FALSE(build(geographic));

    // A factory without an engine builds nothing.
    QxEngine::QxInstanceFactory orphan(nullptr, nullptr);
    EXPECT_FALSE(
        orphan.instantiate(QxEngine::QxConstRefPtr<QxLineDescriptor>(through({QxVec3f(), QxVec3f(1, 0, 0)}))));
}

// Only the samples where the path bends or the width or colour changes become vertex pairs; caps add eight
// pairs at each end.
TEST_F(LineTest, RibbonsKeepTheSamplesThatShowAndCapsAddSixteenPairs)
{
    // The limits count vertices, two for each pair. Two pairs make 4, and the caps add 8 pairs at
    // each end: 4 + 2 * 16 = 36.
    struct Case
    {
        const char* what;
        std::vector<QxVec3f> points;
        bool caps;
        float step;
        size_t fewest;
        size_t most;
    };
    const Case cases[] = {
        {"two positions", {QxVec3f(0, 0, 0), QxVec3f(3, 4, 0)}, false, 1.0f, 4, 4},
        {"two positions with caps", {QxVec3f(0, 0, 0), QxVec3f(3, 4, 0)}, true, 1.0f, 36, 36},
        {"a position repeated", {QxVec3f(0, 0, 0), QxVec3f(0, 0, 0), QxVec3f(3, 4, 0)}, false, 1.0f, 4, 4},
        {"100 units straight", {QxVec3f(0, 0, 0), QxVec3f(100, 0, 0)}, false, 1.0f, 4, 4},
        {"straight through inner positions",
         {QxVec3f(0, 0, 0), QxVec3f(40, 0, 0), QxVec3f(100, 0, 0)},
         false,
         1.0f,
         4,
         4},
        {"a step longer than the line", {QxVec3f(0, 0, 0), QxVec3f(0, 0, 5)}, false, 50.0f, 4, 4},
        // Every sample of the turn bends: one pair per unit of it at least.
        {"a right-angle corner", {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), QxVec3f(10, 10, 0)}, false, 1.0f, 12, 42},
        // A million samples at most, which take moments; ten thousand per unit see single precision jitter
        // where the path slows down to its end, which costs a few pairs there.
        {"a step far too small", {QxVec3f(0, 0, 0), QxVec3f(100, 0, 0)}, true, 1e-7f, 36, 236},
    };
    // A range is needed only where the number of kept samples depends on rounding or on the turn;
    // elsewhere both limits are equal. The corner may take from 6 pairs (12 vertices) to 21 pairs
    // (42).
    for (const Case& c : cases) {
        Descriptor descriptor = through(c.points);
        descriptor->mHasCaps = c.caps;
        descriptor->mSamplingStep = c.step;
        QxEngine::QxRefPtr<QxLine> line = build(descriptor);
        ASSERT_TRUE(line) << c.what;
        const size_t count = verticesOf(*line).size();
        EXPECT_GE(count, c.fewest) << c.what;
        EXPECT_LE(count, c.most) << c.what;
    }
}

// Two positions 10 units along x, 2 wide: the pairs stand across the path, the caps are half discs around
// the ends, tip first at the start and last at the end.
TEST_F(LineTest, PairsStandAcrossThePathAndCapsRoundTheEnds)
{
    Descriptor descriptor = through({QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)});
    // One width for two positions goes to both. Half of it, 1, is the distance of a vertex from
    // the path and the radius of the caps.
    descriptor->mWidths = {2.0};
    descriptor->mHasCaps = true;
    QxEngine::QxRefPtr<QxLine> line = build(descriptor);
    ASSERT_TRUE(line);
    const std::vector<Vertex> vertices = verticesOf(*line);
    ASSERT_EQ(vertices.size(), 36u);
    const float pi = 3.14159265f;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // Pair k of the start cap at angle k pi / 16, the start's own pair at pi / 2; then the end's own
        // pair and its cap back to the tip.
        const size_t pair = i / 2;
        // Pairs 0 to 8 belong to the start and 9 to 17 to the end. Pair 0 has angle 0 and is the
        // tip at x = -1; pair 8 has angle pi / 2 and stands at x = 0 with y = 1 and -1. At the
        // other end pair 9 gives step 8 and x = 10, and pair 17 gives step 0 and the tip at x =
        // 11.
        const bool atStart = pair < 9;
        const int step = atStart ? int(pair) : int(17 - pair);
        const float angle = float(step) * pi / 16.0f;
        // Even vertices lie on the left of the path, towards +y, and odd ones on the right. At a
        // tip the sine is 0 and both fall on the path.
        const float side = (i % 2 == 0 ? 1.0f : -1.0f) * std::sin(angle);
        const float x = atStart ? -std::cos(angle) : 10.0f + std::cos(angle);
        EXPECT_NEAR(vertices[i].position.x(), x, 1e-5f) << i;
        EXPECT_NEAR(vertices[i].position.y(), side, 1e-5f) << i;
        EXPECT_EQ(vertices[i].position.z(), 0.0f) << i;
    }
}

// One colour per position blends along the path; fewer colours than positions give the first to all.
TEST_F(LineTest, ColoursFollowThePositionsOrTheFirstColourGoesEverywhere)
{
    const QxEngine::QxColor red = colour(1, 0, 0), green = colour(0, 1, 0), blue = colour(0, 0, 1);
    // Expected colours are bytes in the order red, green, blue, alpha, as the vertex buffer holds
    // them.
    struct Case
    {
        const char* what;
        std::vector<QxVec3f> points;
        std::vector<QxEngine::QxColor> colours;
        std::array<int, 4> first;
        std::array<int, 4> atTen; // the pair at x = 10, when one stands there
        std::array<int, 4> last;
    };
    const std::vector<QxVec3f> three = {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), QxVec3f(20, 0, 0)};
    const Case cases[] = {
        // At x = 10, halfway between the frames where the corner's turn begins and ends (each halfway
        // between two colours): a quarter red, half green, a quarter blue.
        {"three colours for three positions",
         three,
         {red, green, blue},
         {255, 0, 0, 255},
         {63, 127, 63, 255},
         {0, 0, 255, 255}},
        {"two colours for three positions",
         three,
         {red, green},
         {255, 0, 0, 255},
         {255, 0, 0, 255},
         {255, 0, 0, 255}},
        // The colour of a position dropped as a repeat goes with it.
        {"a repeated position with its colour",
         {QxVec3f(0, 0, 0), QxVec3f(0, 0, 0), QxVec3f(20, 0, 0)},
         {red, red, blue},
         {255, 0, 0, 255},
         {127, 0, 127, 255},
         {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Descriptor descriptor = through(c.points);
        descriptor->mColors = c.colours;
        // 21 samples one unit apart over the 20 units.
        descriptor->mSamplingStep = 0.95f;
        QxEngine::QxRefPtr<QxLine> line = build(descriptor);
        ASSERT_TRUE(line);
        const std::vector<Vertex> vertices = verticesOf(*line);
        ASSERT_GE(vertices.size(), 4u);
        EXPECT_EQ(vertices.front().colour, c.first);
        EXPECT_EQ(vertices.back().colour, c.last);
        // Both vertices of a pair have the same x and colour on this straight line, so the first
        // one found will do.
        const auto middle = std::find_if(vertices.begin(), vertices.end(), [](const Vertex& v) {
            return std::fabs(v.position.x() - 10.0f) < 1e-4f;
        });
        // A ribbon of one colour running straight keeps only its end pairs, so there is nothing at
        // x = 10 to look for. Where the colour does change, a tolerance of 1 covers the cut from
        // 0.25 * 255 = 63.75 to a byte.
        if (c.atTen != c.first) {
            ASSERT_NE(middle, vertices.end());
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(middle->colour[k], c.atTen[k], 1) << k;
        }
        // Equal ends do not rule out another colour in between, so all the vertices are compared.
        if (c.first == c.last) {
            for (const Vertex& v : vertices)
                EXPECT_EQ(v.colour, c.first);
        }
    }
}

// Opaque ribbons draw in "scene" and write depth; translucent, untinted and textured ones blend in
// "transparent"; drawn on top they skip the depth test. A line strip takes its parents' bin.
TEST_F(LineTest, RibbonsChooseTheirBinAndDepthTest)
{
    // The bin decides when the line is drawn, and the two depth flags how it meets what is already
    // there. Writing depth goes with the bin, testing depth with drawing on top, and so the two
    // vary independently for ribbons.
    struct Case
    {
        const char* what;
        int type;
        std::vector<QxEngine::QxColor> colours;
        bool textured;
        bool onTop;
        const char* bin; // null: no render context of its own
        bool depthTest;
        bool depthWrites;
    };
    // One translucent colour is enough to move the whole ribbon to "transparent", and a texture
    // does so even with an opaque colour. The line strip asks to be drawn on top and must still
    // test depth, because that setting is for ribbons only.
    const Case cases[] = {
        {"opaque colours", 1, {colour(1, 0, 0), colour(0, 0, 1)}, false, false, "scene", true, true},
        {"a translucent colour",
         1,
         {colour(1, 0, 0), colour(0, 0, 1, 0.5f)},
         false,
         false,
         "transparent",
         true,
         false},
        {"no colours", 1, {}, false, false, "transparent", true, false},
        {"a texture", 1, {colour(1, 0, 0)}, true, false, "transparent", true, false},
        {"opaque, drawn on top", 1, {colour(1, 0, 0)}, false, true, "scene", false, true},
        {"translucent, drawn on top", 1, {colour(1, 0, 0, 0.5f)}, false, true, "transparent", false, false},
        {"a line strip", 0, {colour(1, 0, 0)}, false, true, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Descriptor descriptor = through({QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)});
        descriptor->mLineType = c.type;
        descriptor->mColors = c.colours;
        descriptor->mDrawOnTop = c.onTop;
        if (c.textured)
            descriptor->mTexture = textureOf(4, 4);
        QxEngine::QxRefPtr<QxLine> line = build(descriptor);
        ASSERT_TRUE(line);
        // A line strip has no render context of its own, so the pointer must be null for it and is
        // compared with a bin only for ribbons.
        QxRenderContext* context = lineVisual(*line).getRenderContext();
        if (c.bin) {
            ASSERT_NE(context, nullptr);
            EXPECT_EQ(context->getRenderBin(), viewer().getRenderBins()->getBin(c.bin));
        } else {
            EXPECT_EQ(context, nullptr);
        }
        EXPECT_EQ(passOf(*line).getDepthState()->isEnabled(), c.depthTest);
        EXPECT_EQ(passOf(*line).getDepthState()->isWritable(), c.depthWrites);
    }
}

// A line strip: the positions in order, in the first colour (white without) and width (1 without).
TEST_F(LineTest, ALineStripDrawsThePositionsInOneColourAndWidth)
{
    // Strips carry colour and width as uniforms for the whole batch, so further entries in either
    // list have no effect.
    struct Case
    {
        const char* what;
        std::vector<QxEngine::QxColor> colours;
        std::vector<double> widths;
        std::array<float, 4> colour;
        float width;
    };
    const Case cases[] = {
        {"no colour and no width", {}, {}, {1, 1, 1, 1}, 1.0f},
        {"the first of each",
         {colour(0.5f, 0.25f, 0, 0.75f), colour(0, 1, 0)},
         {3.0, 8.0},
         {0.5f, 0.25f, 0, 0.75f},
         3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first position comes twice and is dropped once, which leaves three vertices from
        // four positions.
        Descriptor descriptor =
            through({QxVec3f(0, 0, 0), QxVec3f(0, 0, 0), QxVec3f(10, 0, 1), QxVec3f(10, 5, 1)});
        descriptor->mLineType = QxLineDescriptor::eLineStrip;
        descriptor->mColors = c.colours;
        descriptor->mWidths = c.widths;
        QxEngine::QxRefPtr<QxLine> line = build(descriptor);
        ASSERT_TRUE(line);
        EXPECT_EQ(batchOf(*line).getGeometry()->getPrimitiveType(), QxGeometry::eLineStrip);
        const std::vector<Vertex> vertices = verticesOf(*line);
        ASSERT_EQ(vertices.size(), 3u);
        EXPECT_EQ(vertices[1].position, QxVec3f(10, 0, 1));
        EXPECT_EQ(vertices[2].position, QxVec3f(10, 5, 1));
        // Colour and width are looked up by name in the pass, since the vertices of a strip do not
        // hold them.
        QxShaderParameters& parameters = *passOf(*line).getShaderParameters();
        const float* drawn = parameters.getValue(parameters.getValueIndex("uUniformColor"))->getFloats();
        EXPECT_EQ(std::vector<float>(drawn, drawn + 4), std::vector<float>(c.colour.begin(), c.colour.end()));
        EXPECT_EQ(parameters.getValue(parameters.getValueIndex("uLineWidth"))->getFloats()[0], c.width);
    }
}

// The texture scrolls by one repeat every texture length / speed seconds; slower than 0.001 it stands.
TEST_F(LineTest, TheTextureScrollsAtTheSpeedAskedAndStopsAtZero)
{
    Descriptor descriptor = through({QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)});
    descriptor->mTexture = textureOf(4, 4);
    // With a length of 2 units the period is 2 / speed: 0.4 seconds at speed 5 and 0.2 at speed
    // 10.
    descriptor->mTextureLength = 2.0f;
    QxEngine::QxRefPtr<QxLine> line = build(descriptor);
    ASSERT_TRUE(line);
    Qx3DModule::QxLinePrivate& implementation = *line->getLinePrivate();
    QxVisual& visual = lineVisual(*line);
    // True when there is a scroller and the visual calls it exactly once. A second registration of
    // the same scroller would advance the texture twice a frame.
    auto scrolls = [&] {
        const auto& callbacks = visual.getUpdateCallbacks();
        return implementation.getScroller() &&
               std::count(callbacks.begin(), callbacks.end(), implementation.getScroller()) == 1;
    };
    EXPECT_FALSE(implementation.getScroller());
    EXPECT_TRUE(visual.getUpdateCallbacks().empty());

    // A speed under the limit is stored as 0, so the getter reports what the texture really does
    // and not what was asked.
    line->setTextureAnimationSpeed(0.0005f);
    EXPECT_EQ(line->getTextureAnimationSpeed(), 0.0f);
    EXPECT_TRUE(visual.getUpdateCallbacks().empty());

    line->setTextureAnimationSpeed(5.0f);
    ASSERT_TRUE(scrolls());
    // Kept to check that a change of speed adjusts the running scroller instead of putting a new
    // one in its place. It must not be used once the speed goes to 0, when the line lets the
    // scroller go.
    QxTextureMatrixAnimation* scroller = implementation.getScroller();
    EXPECT_EQ(scroller->getMode(), QxTextureMatrixAnimation::eTimeTranslate);
    EXPECT_FLOAT_EQ(scroller->getPeriod(), 0.4f);
    EXPECT_EQ(line->getTextureAnimationSpeed(), 5.0f);

    line->setTextureAnimationSpeed(10.0f);
    ASSERT_TRUE(scrolls());
    EXPECT_EQ(implementation.getScroller(), scroller);
    EXPECT_FLOAT_EQ(scroller->getPeriod(), 0.2f);

    // A negative speed gives a negative period, 2 / -4 = -0.5, and so scrolls the other way. The
    // limit of 0.001 therefore applies to the size of the speed and not to its sign.
    line->setTextureAnimationSpeed(-4.0f);
    EXPECT_FLOAT_EQ(scroller->getPeriod(), -0.5f);

    // Stopping takes the callback off the visual as well, so a line that stands still costs
    // nothing in the update.
    line->setTextureAnimationSpeed(0.0f);
    EXPECT_FALSE(implementation.getScroller());
    EXPECT_TRUE(visual.getUpdateCallbacks().empty());
    EXPECT_EQ(line->getTextureAnimationSpeed(), 0.0f);
    // The descriptor the line keeps is the one it was built from.
    EXPECT_EQ(line->getDescriptor()->mTextureAnimationSpeed, 0.0f);

    // A textured ribbon scrolls from the start at its descriptor's speed; an untextured one does not.
    descriptor->mTextureAnimationSpeed = 4.0f;
    // The descriptor still has the length of 2, so its speed of 4 gives a period of 2 / 4 = 0.5
    // from the first frame on.
    QxEngine::QxRefPtr<QxLine> scrolling = build(descriptor);
    ASSERT_TRUE(scrolling && scrolling->getLinePrivate()->getScroller());
    EXPECT_FLOAT_EQ(scrolling->getLinePrivate()->getScroller()->getPeriod(), 0.5f);
    EXPECT_EQ(lineVisual(*scrolling).getUpdateCallbacks().size(), 1u);
    descriptor->mTexture = nullptr;
    QxEngine::QxRefPtr<QxLine> untextured = build(descriptor);
    ASSERT_TRUE(untextured);
    EXPECT_FALSE(untextured->getLinePrivate()->getScroller());
    // The speed asked for is still reported although nothing scrolls, unlike a speed below the
    // limit, which reads 0.
    EXPECT_EQ(untextured->getTextureAnimationSpeed(), 4.0f);
}

// A ribbon built without a texture has no sampler to put one in later, so the choice is made when
// the line is built.
TEST_F(LineTest, OnlyATexturedRibbonTakesAnotherTexture)
{
    const QxEngine::QxRefPtr<QxEngine::QxITexture> first = textureOf(4, 4);
    const QxEngine::QxRefPtr<QxEngine::QxITexture> second = textureOf(8, 2);
    // The last column is both the expected result of setTexture and the choice of which texture
    // the line must report afterwards.
    struct Case
    {
        const char* what;
        int type;
        bool textured;
        bool takes;
    };
    const Case cases[] = {
        {"a textured ribbon", 1, true, true},
        {"a coloured ribbon", 1, false, false},
        {"a line strip", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Descriptor descriptor = through({QxVec3f(0, 0, 0), QxVec3f(10, 0, 0)});
        descriptor->mLineType = c.type;
        if (c.textured)
            descriptor->mTexture = first;
        QxEngine::QxRefPtr<QxLine> line = build(descriptor);
        ASSERT_TRUE(line);
        // Null is refused by all three kinds, the textured ribbon included: a texture can be
        // replaced but not taken away.
        EXPECT_FALSE(line->setTexture(nullptr));
        EXPECT_EQ(line->setTexture(second), c.takes);
        // After a refusal the line reports the texture it was built with, which is null for the
        // kinds without one.
        EXPECT_EQ(line->getTexture(), c.takes ? second : descriptor->mTexture);
        // The line's descriptor goes on describing how it was built, so a texture set later does
        // not appear in it.
        EXPECT_EQ(line->getDescriptor()->mTexture, descriptor->mTexture);
        if (c.textured) {
            // Only a textured ribbon has the sampler, so the look at what is drawn is limited to
            // that case.
            QxShaderParameters& parameters = *passOf(*line).getShaderParameters();
            EXPECT_EQ(parameters.getSampler(parameters.getSamplerIndex("sDiffuse"))->getTexture(),
                      imageOf(second));
        }
    }
}

// The point at a fraction of a ribbon's length, in the scene system; outside 0..1 the start. A line strip
// has no path to follow.
TEST_F(LineTest, InterpolatedPositionsFollowTheRibbonsPath)
{
    Descriptor descriptor = through({QxVec3f(2, 4, 1), QxVec3f(12, 4, 1)});
    QxEngine::QxRefPtr<QxLine> ribbon = build(descriptor);
    // The ribbon has its own copy of the descriptor, so changing the type here affects only the
    // strip built next.
    descriptor->mLineType = QxLineDescriptor::eLineStrip;
    QxEngine::QxRefPtr<QxLine> strip = build(descriptor);
    ASSERT_TRUE(ribbon && strip);
    struct Case
    {
        float t;
        double x;
    };
    // Half the length gives 2 + 10 * 0.5 = 7. A fraction outside 0..1 is not clamped to the nearer
    // end: 1.5 gives the start at 2 and not the end at 12, and so does a value that is not a
    // number.
    const Case cases[] = {{0.5f, 7.0}, {0.0f, 2.0},   {1.0f, 12.0},
                          {1.5f, 2.0}, {-0.25f, 2.0}, {std::numeric_limits<float>::quiet_NaN(), 2.0}};
    for (const Case& c : cases) {
        const QxPosition at = ribbon->getInterpolatedPosition(c.t);
        EXPECT_TRUE(at.mSRS == toolbox().getSceneSRS()) << c.t;
        EXPECT_DOUBLE_EQ(at.mXOrLongitude, c.x) << c.t;
        EXPECT_DOUBLE_EQ(at.mYOrLatitude, 4.0) << c.t;
        EXPECT_DOUBLE_EQ(at.mZOrAltitude, 1.0) << c.t;

        const QxPosition none = strip->getInterpolatedPosition(c.t);
        // An invalid system marks the answer as no position at all; the zeros alone could be
        // mistaken for the origin of the scene.
        EXPECT_FALSE(none.mSRS.valid()) << c.t;
        EXPECT_EQ(none.mXOrLongitude + none.mYOrLatitude + none.mZOrAltitude, 0.0) << c.t;
    }
}

// Altitudes relative to the ground are raised by the ground layers' surface under each position.
TEST_F(LineTest, RelativeAltitudesFollowTheGroundLayers)
{
    QxLayer& layer = *viewer().getArchiveManager()->getLayerRegistry()->findLayer("ground");
    // A floor of 100 by 100 units at z = 4, wide enough to lie under both positions of the line.
    QxRefPtr<QxVisual> surface(makeVisual(
        "floor",
        {makeBatch("P3f", {QxVec3f(-50, -50, 4), QxVec3f(50, -50, 4), QxVec3f(-50, 50, 4), QxVec3f(50, 50, 4)},
                   QxGeometry::eTriangleStrip)}));
    surface->setLocalBound(new QxBoundingBox());
    // The ground search picks surfaces by the layer tag, so without it the floor would not belong
    // to the ground layer.
    surface->setTag(layer.getLayerNameTag(), true);
    layer.editRootNode()->addChild(surface.get());
    // The bounds as a frame leaves them.
    QxUpdateVisitor update(*viewer().getTagMap(), viewer().getCamera());
    // The floor must get its bounds wherever the camera looks, so culling is off for this
    // traversal.
    update.setCullingEnabled(false);
    update.beginFrame();
    viewer().getSceneRoot()->accept(update);

    // The positions are at z = 1. Over the ground they end at 1 + 4 = 5; absolute altitudes, or a
    // floor whose layer is not ground, leave them at 1.
    struct Case
    {
        const char* what;
        int absolute;
        bool ground;
        float z;
    };
    const Case cases[] = {
        {"relative over the ground", 0, true, 5.0f},
        {"absolute", 1, true, 1.0f},
        {"relative without a ground layer", 0, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer.setGround(c.ground);
        Descriptor descriptor = through({QxVec3f(0, 0, 1), QxVec3f(10, 0, 1)});
        descriptor->mAbsoluteAltitude = c.absolute;
        // Ribbons and strips turn positions into vertices in different ways, and both have to
        // raise them first.
        for (int type : {0, 1}) {
            descriptor->mLineType = type;
            QxEngine::QxRefPtr<QxLine> line = build(descriptor);
            ASSERT_TRUE(line);
            for (const Vertex& v : verticesOf(*line))
                EXPECT_FLOAT_EQ(v.position.z(), c.z) << type;
        }
    }
}

// The defaults come first because the copies are only worth checking on fields that were moved
// away from them.
TEST(LineDescriptor, CopiesAreNewDescriptorsWithEveryField)
{
    QxEngine::QxRefPtr<QxLineDescriptor> original = QxLineDescriptor::create();
    EXPECT_EQ(original->mLineType, 1);
    EXPECT_EQ(original->mAbsoluteAltitude, 1);
    EXPECT_EQ(original->mTextureLength, 1.0f);
    EXPECT_EQ(original->mSamplingStep, 1.0f);
    // An infinite radius is no limit of its own: a corner then turns over half of its neighbouring
    // segments.
    EXPECT_TRUE(std::isinf(original->mCornerRadius));
    EXPECT_EQ(original->mFullyInvisible, 5000.0);
    original->mPositions = {QxPosition(1, 2, 3)};
    original->mColors = {colour(1, 0, 0)};
    original->mWidths = {4.0};
    original->mTexture = textureOf(2, 2);
    original->mID = "route";
    original->mHasCaps = true;
    original->mZIndex = 7;

    // The loop variable is a reference, so the handle in the list is the only owner of each copy.
    // Taking it by value would raise the count checked below to 2.
    for (const QxEngine::QxRefPtr<QxLineDescriptor>& made : {original->copy(), original->clone()}) {
        ASSERT_TRUE(made && made.get() != original.get());
        EXPECT_EQ(made->getNbReferences(), 1);
        EXPECT_EQ(made->mPositions.size(), 1u);
        EXPECT_EQ(made->mColors.size(), 1u);
        EXPECT_EQ(made->mWidths, std::vector<double>{4.0});
        // The copies share the texture through the handle; only the descriptor is duplicated.
        EXPECT_EQ(made->mTexture, original->mTexture);
        EXPECT_EQ(made->mID, "route");
        EXPECT_TRUE(made->mHasCaps);
        EXPECT_EQ(made->mZIndex, 7);
    }
    QxEngine::QxRefPtr<QxLineDescriptor> target = QxLineDescriptor::create();
    // A second owner makes the two counts differ: the original has 1 and the target 2. An
    // assignment that carried the count along with the fields would leave 1, and the target would
    // be freed too early.
    QxEngine::QxRefPtr<QxLineDescriptor> extra = target;
    *target = *original;
    EXPECT_EQ(target->getNbReferences(), 2);
    EXPECT_EQ(target->mID, "route");
    EXPECT_EQ(target->mTexture, original->mTexture);
}

// The sample count of a ribbon: never from a step that is not positive, and never more than the bound, how
// ever small the step.
TEST(LineBuilder, SampleCountsNeedAPositiveStepAndStayBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // A count of 0 stands for no ribbon, which is what the builder answers to a step or a length
    // it cannot use.
    struct Case
    {
        float length;
        float step;
        int count;
    };
    // The quotient is cut down, 100 / 0.3 = 333.3 giving 333, and then raised to at least 2, since
    // a ribbon needs both ends: 1.9 / 1 gives 1 and so 2. For the smallest steps the quotient is
    // far beyond an int, or infinite, so the bound has to be applied before the conversion.
    const Case cases[] = {
        {100.0f, 1.0f, 100},
        {100.0f, 0.3f, 333},
        {1.9f, 1.0f, 2},
        {0.0f, 1.0f, 2},
        {100.0f, 0.0f, 0},
        {100.0f, -1.0f, 0},
        {100.0f, nan, 0},
        {infinity, 1.0f, 0},
        {nan, 1.0f, 0},
        {100.0f, 1e-7f, QxLineBuilder::mscMaxSamples},
        {100.0f, 1e-30f, QxLineBuilder::mscMaxSamples},
        {100.0f, std::numeric_limits<float>::denorm_min(), QxLineBuilder::mscMaxSamples},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QxLineBuilder::countSamples(c.length, c.step), c.count) << c.length << " / " << c.step;
}

namespace {

// Layers over an empty quadtree projected in UTM zone 31 north, so that the dataset has a projection and
// positions in degrees a place in the scene.
class ProjectedLayerLoader : public QxLayerLoader
{
public:
    // The loader keeps a reference to the tag map, which must therefore outlive it. Here the map
    // belongs to the viewer that the loader is registered with.
    explicit ProjectedLayerLoader(QxSpatialTagMap& tags) : mTags(tags) {}
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* manager) override
    {
        // The layout has no tiles under it; it serves to give the dataset a root size and a
        // projection.
        QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 2));
        layout->setRootSize(100.0f);
        layout->setProjectionDescriptor("name=utm&zone=31&north=1");
        QxRefPtr<QxRealArchive> archive(new QxRealArchive("", manager));
        archive->setRoot(layout.get());
        // The layer is returned as a new object and goes straight into the handle of the return
        // type, which becomes its owner.
        return new QxSimpleLayer(description.mName, "", manager, mTags, archive.get(), nullptr, 0, false, 1.0f,
                                 1.0f);
    }

private:
    QxSpatialTagMap& mTags;
};

} // namespace

// Positions in degrees end in the scene; positions in a metric system of the caller's own stay in it (the
// line is drawn with their numbers), whatever that system's placement.
TEST(LineSystems, DegreesGoIntoTheSceneAndAMetricSystemKeepsItsNumbers)
{
    TestEngine engine("<dataset name='paris'><layer name='ground' type='ProjectedLayer'/></dataset>");
    QxEngine::QxViewer& viewer = engine.viewer();
    // The name must match the layer type in the dataset above, and the loader has to be registered
    // before loadDataset, which looks it up.
    viewer.getArchiveManager()->getLayerRegistry()->registerLoader("ProjectedLayer",
                                                                   new ProjectedLayerLoader(*viewer.getTagMap()));
    ASSERT_EQ(viewer.loadDataset(0), 0);
    QxEngine::QxPositionToolbox& toolbox = *engine.engine().getPositionToolbox();
    QxEngine::QxInstanceFactory factory(&engine.application(), &engine.engine());
    QxEngine::QxRefPtr<QxEngine::QxSRS> shifted(new QxEngine::QxMetricSRS());
    // The implementation is kept as a plain pointer beside the handle so that its matrix can be
    // set after it has been attached to the system.
    QxMetricSRSImpl* frame = new QxMetricSRSImpl(shifted.get());
    shifted->setImpl(frame);
    // Moves the system by 100 along x. If this placement were applied, the line's first x could no
    // longer be the 1 that was given.
    frame->setMatrix(QxMatrix4f::translation(100.0f, 0.0f, 0.0f));

    // The flag says whether the positions are in degrees and so have to be converted before they
    // can be compared with the drawn ones.
    struct Case
    {
        const char* what;
        QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs;
        double x, y, z;
        bool converted;
    };
    const Case cases[] = {
        {"degrees without a system", nullptr, 2.2945, 48.8584, 10.0, true},
        {"degrees in the geo-referenced system", toolbox.getGeoReferencedSRS(), 2.2945, 48.8584, 10.0, true},
        {"the scene's system", toolbox.getSceneSRS(), 1.0, 2.0, 3.0, false},
        {"a metric system of its own", shifted, 1.0, 2.0, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Descriptor descriptor = QxLineDescriptor::create();
        const QxPosition start(c.x, c.y, c.z, c.srs);
        // The second position only has to make the path long enough to draw: 0.001 degrees of
        // longitude is some 70 metres at this latitude, and metric cases go 10 units along x.
        descriptor->mPositions = {start, QxPosition(c.x + (c.converted ? 0.001 : 10.0), c.y, c.z, c.srs)};
        QxEngine::QxRefPtr<QxLine> line = factory.instantiate(descriptor);
        ASSERT_TRUE(line);
        // For the metric cases the expected numbers are the given ones unchanged, including those
        // of the shifted system.
        QxPosition expected = start;
        if (c.converted)
            toolbox.convert(expected, toolbox.getSceneSRS());
        // Drawn in single precision.
        const QxPosition drawn = line->getInterpolatedPosition(0.0f);
        // Casting the expected value to float and back repeats the loss of precision in drawing,
        // so the comparison can be exact.
        EXPECT_EQ(drawn.mXOrLongitude, double(float(expected.mXOrLongitude)));
        EXPECT_EQ(drawn.mYOrLatitude, double(float(expected.mYOrLatitude)));
        EXPECT_EQ(drawn.mZOrAltitude, double(float(expected.mZOrAltitude)));
        // The answer is labelled with the scene's system in all four cases, even when the numbers
        // were given in the shifted one.
        EXPECT_TRUE(drawn.mSRS == toolbox.getSceneSRS());
    }
}
