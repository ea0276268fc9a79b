/*
 * Drives overlay graphs that plot engine statistics and reads back what they would draw. A test
 * sets a statistic, calls update() on the list, and then looks at the graph's vertices, its range
 * and its view matrix. Vertices hold raw sample values and the matrix alone scales them, so a
 * change of range shows in the scale and not in the vertices. The fixture supplies the viewer and
 * the statistics that the list works on, except in the last test, which uses a bare viewer.
 */
#include "objects/QxVisual.h"
#include "overlays/QxOverlayList.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderValue.h"
#include "statistics/QxStatisticsManager.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

using Record = QxStatisticsRecord;

const float scWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A configured viewer (its scene, bins and built-in techniques) and statistics of the test's own.
struct GraphFixture
{
    GraphFixture() { EXPECT_EQ(configured.setUp(), 0); }

    // Steps through the buffer by the cursor's stride and reads three floats; the index is not
    // checked, so callers stay below the graph's vertex count.
    QxVec3f vertex(const QxOverlayList::Graph& graph, int index) const
    {
        QxVertexCursor cursor(graph.mVertices.get());
        const float* position = reinterpret_cast<const float*>(cursor.mPosition + index * cursor.mStride);
        return QxVec3f(position[0], position[1], position[2]);
    }
    // The vertical scale the graph draws with.
    float scale(const QxOverlayList::Graph& graph) const { return graph.mViewMatrix->getFloats()[5]; }
    // Gives -1 when the node has no context for the tag or one that holds no integer, so an absent
    // mode cannot pass for a real one.
    int cullMode(const QxOverlayList::Graph& graph) const
    {
        const QxSpatialTag& cull = configured.viewer.getTagMap()->findTag("cull");
        const QxSpatialContext* context = graph.mNode->getContext(cull);
        return context && context->asIntContext() ? context->asIntContext()->getValue() : -1;
    }
    // Looks only at direct children of the scene root; a node nested deeper would count as absent.
    bool inScene(const QxOverlayList::Graph& graph) const
    {
        const auto& children = configured.viewer.getSceneRoot()->getChildren();
        return std::any_of(children.begin(), children.end(),
                           [&](const QxRefPtr<QxSpatial>& child) { return child.get() == graph.mNode.get(); });
    }

    ConfiguredViewer configured{""};
    QxStatisticsManager statistics;
};

} // namespace

TEST(OverlayList, GraphsFillFromTheLeftThenScrollAndScaleTheirRange)
{
    GraphFixture fixture;
    QxOverlayList list(fixture.configured.viewer, fixture.statistics);
    const float range[2] = {0.0f, 60.0f};
    list.addIntGraph(Record::eNumVBOs, range, scWhite, false);
    const QxOverlayList::Graph& graph = list.getGraph(0);
    ASSERT_NE(graph.mVertices, nullptr);
    ASSERT_EQ(graph.mVertices->getNbVertices(), QxOverlayList::mscSampleCount);

    for (int update = 1; update <= 3; ++update) {
        fixture.statistics.setInt(Record::eNumVBOs, update);
        list.update();
    }
    EXPECT_EQ(fixture.vertex(graph, 0), QxVec3f(-1.0f, 1.0f, 0.0f));
    // Samples lie 0.02 apart from the left edge: -1 + 2 * 0.02 = -0.96, and the last of the 100 at
    // -1 + 99 * 0.02 = 0.98.
    EXPECT_FLOAT_EQ(fixture.vertex(graph, 2)[0], -0.96f);
    EXPECT_EQ(fixture.vertex(graph, 2)[1], 3.0f);
    // The slot after the newest sample still has height zero.
    EXPECT_EQ(fixture.vertex(graph, 3)[1], 0.0f);
    // A sample of 60 sits a quarter of the screen above the centre line, 120 at the top.
    EXPECT_FLOAT_EQ(fixture.scale(graph) * 60.0f, 0.5f);

    for (int update = 4; update <= 150; ++update) {
        fixture.statistics.setInt(Record::eNumVBOs, update);
        list.update();
    }
    EXPECT_EQ(list.getFrame(), 150);
    // After 150 updates the 100 slots hold samples 51 to 150, the oldest on the left.
    EXPECT_EQ(fixture.vertex(graph, 0), QxVec3f(-1.0f, 51.0f, 0.0f));
    EXPECT_FLOAT_EQ(fixture.vertex(graph, 99)[0], 0.98f);
    EXPECT_EQ(fixture.vertex(graph, 99)[1], 150.0f);
    // Samples went well past 60, but this graph was added without automatic scaling.
    EXPECT_FLOAT_EQ(graph.mRange, 60.0f);
}

TEST(OverlayList, AutoScalingDoublesToFitAndShrinksOnlyWhenEverySampleIsFarBelow)
{
    GraphFixture fixture;
    QxOverlayList list(fixture.configured.viewer, fixture.statistics);
    const float range[2] = {0.0f, 60.0f};
    list.addFloatGraph(Record::eFPS, range, scWhite, true);
    const QxOverlayList::Graph& graph = list.getGraph(0);
    auto feed = [&](float value, int count) {
        for (int i = 0; i < count; ++i) {
            fixture.statistics.setFloat(Record::eFPS, value);
            list.update();
        }
    };

    feed(500.0f, 1);
    // 60 doubles three times to 480, where 500 is drawn at 500 * 0.5 / 480, about 0.52. At 240 it
    // would be at about 1.04, beyond the top edge.
    EXPECT_FLOAT_EQ(graph.mRange, 480.0f);
    // While 500 is on the graph, or any sample of 9.6 or more, the range stays.
    feed(9.7f, 100);
    EXPECT_FLOAT_EQ(graph.mRange, 480.0f);
    // One short of a full graph: a single 9.7 remains and holds the range, until the next feed
    // pushes it out.
    feed(9.5f, 99);
    EXPECT_FLOAT_EQ(graph.mRange, 480.0f);
    feed(9.5f, 1);
    // The limit for shrinking is a fiftieth of the range, 480 / 50 = 9.6, and that is also the new
    // range.
    EXPECT_FLOAT_EQ(graph.mRange, 9.6f);
    EXPECT_FLOAT_EQ(fixture.scale(graph), 0.5f / 9.6f);
}

TEST(OverlayList, AutoScalingARangeThatCannotScaleReturns)
{
    // In this style the child process runs the test binary afresh up to the exit check, instead of
    // continuing from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        float range[2];
        std::vector<float> samples;
        // The range expected after all samples. Doubling can never lift a range of zero or less to
        // a sample, so the first non-zero sample becomes the range; an infinite sample leaves the
        // range as it was.
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"zero range", {5.0f, 5.0f}, {3.0f}, 3.0f},
        {"zero range, zero samples first", {0.0f, 0.0f}, {0.0f, 0.0f, 7.0f}, 7.0f},
        {"negative range", {10.0f, 4.0f}, {5.0f}, 5.0f},
        {"infinite sample, then finite ones", {0.0f, 60.0f}, {inf, 1.0f}, 60.0f},
    };
    for (const Case& c : cases) {
        // In a child process with an alarm: a scaling loop that never ends fails the case instead of
        // hanging the tests.
        EXPECT_EXIT(
            {
                alarm(10);
                bool passed = false;
                {
                    // Scoped so the fixture's temporary folder goes before _Exit, which runs no destructor.
                    GraphFixture fixture;
                    QxOverlayList list(fixture.configured.viewer, fixture.statistics);
                    list.addFloatGraph(Record::eFPS, c.range, scWhite, true);
                    for (float sample : c.samples) {
                        fixture.statistics.setFloat(Record::eFPS, sample);
                        list.update();
                    }
                    const QxOverlayList::Graph& graph = list.getGraph(0);
                    passed = graph.mRange == c.expected && std::isfinite(fixture.scale(graph));
                }
                std::_Exit(passed ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.name;
    }
}

TEST(OverlayList, GraphsAreHiddenOverlaysUntilShownAndLeaveTheSceneWithTheList)
{
    GraphFixture fixture;
    QxEngine::QxViewer& viewer = fixture.configured.viewer;
    // Held by pointer so that the list can be destroyed while the viewer and its scene are still
    // there to inspect.
    auto list = std::make_unique<QxOverlayList>(viewer, fixture.statistics);
    const float range[2] = {0.0f, 1000.0f};
    list->addTimerGraph(Record::eCullVisitor, range, scWhite, false);
    list->addIntGraph(Record::eNumDrawCalls, range, scWhite, false);
    const QxOverlayList::Graph& graph = list->getGraph(0);
    ASSERT_NE(graph.mNode, nullptr);
    EXPECT_TRUE(fixture.inScene(graph));
    EXPECT_EQ(graph.mNode->getRenderContext()->getRenderBin(), viewer.getRenderBins()->getBin("overlay"));
    EXPECT_EQ(fixture.cullMode(graph), eCullInactive);

    list->setVisible(true);
    EXPECT_EQ(fixture.cullMode(graph), eCullAlways);
    EXPECT_EQ(fixture.cullMode(list->getGraph(1)), eCullAlways);
    // A timer's sample is its last run, in microseconds.
    Record& record = *fixture.statistics.getCounters();
    // 1750 - 1000 gives the 750 expected below, in the first vertex because this is the list's
    // first update.
    record.mTimerStart[Record::eCullVisitor] = 1000;
    record.mTimerStop[Record::eCullVisitor] = 1750;
    list->update();
    EXPECT_EQ(fixture.vertex(graph, 0)[1], 750.0f);
    list->setVisible(false);
    EXPECT_EQ(fixture.cullMode(graph), eCullInactive);

    // This reference keeps the node alive once the list is gone, so its parent can still be asked
    // for.
    const QxRefPtr<QxVisual> node = graph.mNode;
    list.reset();
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST(OverlayList, WithoutTechniquesAGraphHasNothingToDraw)
{
    // Unlike the fixture's viewer, this one is never set up, so the graph gets neither node nor
    // vertices. Showing and updating the list must cope with both being null.
    QxEngine::QxViewer viewer;
    QxStatisticsManager statistics;
    QxOverlayList list(viewer, statistics);
    const float range[2] = {0.0f, 60.0f};
    list.addFloatGraph(Record::eFPS, range, scWhite, true);
    list.setVisible(true);
    list.update();
    EXPECT_EQ(list.getGraph(0).mNode, nullptr);
    EXPECT_EQ(list.getGraph(0).mVertices, nullptr);
    EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), 0u);
}
