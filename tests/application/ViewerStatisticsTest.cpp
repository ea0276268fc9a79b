/*
 * Runs a viewer frame by frame and checks what its statistics show: counters that follow the
 * frames, graph overlays that enter and leave the render queue with an option and with the
 * configuration, and a recording written to a file. Both tests step the viewer through one helper
 * that updates, runs waiting tasks, draws and ends the frame in that order. The current statistics
 * manager is reached through a static call, so the first test notes which one was current before
 * its viewer existed and expects it back after the viewer is destroyed.
 */
#include "application/QxViewerOverlays.h"
#include "application/QxViewerStatistics.h"
#include "application/loading/QxConfig.h"
#include "objects/QxVisual.h"
#include "overlays/QxOverlayList.h"
#include "overlays/QxTextOverlay.h"
#include "renderbins/QxDrawList.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxVertexBuffer.h"
#include "scene/QxNode.h"
#include "statistics/QxStatisticsManager.h"
#include "support/TestEngine.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

using QxEngine::QxViewer;

namespace {

using Record = QxStatisticsRecord;

// Runs one frame. Drawing depends on a redraw having been requested, so a test that counts drawn
// frames calls requestRedraw first; without a request from somewhere the frame updates and ends
// but draws nothing.
void tick(QxViewer& viewer)
{
    viewer.update();
    if (viewer.hasPendingWork())
        viewer.runPendingTasks();
    if (viewer.isRedrawRequested())
        viewer.draw();
    viewer.endFrame();
}

// Matches by node pointer over the whole queue, so a graph queued twice would count twice.
// Equality with the graph count therefore means each graph is there once, provided none is
// missing.
int graphsInQueue(const QxViewer& viewer, const QxOverlayList& list)
{
    const auto& queue = viewer.getRenderQueue().getVisuals();
    int found = 0;
    for (int i = 0; i < list.getGraphCount(); ++i)
        found += int(std::count_if(queue.begin(), queue.end(), [&](const QxRefPtr<QxRenderNode>& visual) {
            return visual.get() == list.getGraph(i).mNode.get();
        }));
    return found;
}

} // namespace

TEST(ViewerStatistics, FramesAreCountedAndTheGraphsComeAndGoWithTheConfiguration)
{
    QxStatisticsManager* fallback = QxStatisticsManager::getCurrent();
    {
        ConfiguredViewer configured("");
        QxViewer& viewer = configured.viewer;
        QxStatisticsManager* statistics = viewer.getStatisticsManager();
        ASSERT_NE(statistics, nullptr);
        EXPECT_EQ(viewer.getRenderer()->getStatisticsManager(), statistics);
        EXPECT_EQ(QxStatisticsManager::getCurrent(), statistics);
        viewer.updateProjection(320, 240);
        ASSERT_EQ(configured.setUp(), 0);

        viewer.setOverlayListOption(true);
        QxOverlayList* list = viewer.getStatistics()->getOverlayList();
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->getGraphCount(), 0);
        EXPECT_TRUE(list->isVisible());

        // Another manager made current meanwhile: each step of the viewer takes its own back.
        QxStatisticsManager other;
        QxStatisticsManager::setCurrent(&other);
        for (int frame = 0; frame < 3; ++frame) {
            viewer.requestRedraw(false);
            tick(viewer);
        }
        EXPECT_EQ(QxStatisticsManager::getCurrent(), statistics);
        EXPECT_EQ(statistics->getInt(Record::eFrameNum), int(viewer.getFrameCount()));
        // Setting up the configuration drew no frame, so the count is exactly the three ticks
        // above.
        EXPECT_EQ(viewer.getFrameCount(), 3u);
        EXPECT_FLOAT_EQ(statistics->getFloat(Record::eTime), float(viewer.getFrameTime()));
        // The shown graphs are culled into the queue and drawn: the renderer counted them.
        EXPECT_EQ(graphsInQueue(viewer, *list), list->getGraphCount());
        EXPECT_GE(statistics->getCounters()->mMaxInts[Record::eNumDrawCalls], list->getGraphCount());
        EXPECT_GE(statistics->getInt(Record::eNumLineStrip), list->getGraphCount() * 99);
        EXPECT_EQ(list->getFrame(), 3);
        EXPECT_GT(statistics->getFloat(Record::eMaxZ), statistics->getFloat(Record::eMinZ));

        // Hidden graphs leave the queue at the next cull.
        viewer.setOverlayListOption(false);
        tick(viewer);
        // The list is still used after being hidden: switching the option off takes its graphs out
        // of the queue but keeps the object.
        EXPECT_EQ(graphsInQueue(viewer, *list), 0);

        // The graphs go with the configuration and come back with the next one while the option is on.
        const size_t children = viewer.getSceneRoot()->getNumChildren();
        viewer.setOverlayListOption(true);
        // The option is switched on before unloading, so that it is the viewer's option and not
        // the old list that brings the graphs back. The old list pointer must not be used from
        // here on; the list is fetched again.
        viewer.unloadConfiguration();
        EXPECT_EQ(viewer.getStatistics()->getOverlayList(), nullptr);
        EXPECT_LT(viewer.getSceneRoot()->getNumChildren(), children);
        ASSERT_EQ(configured.setUp(), 0);
        viewer.requestRedraw(false);
        tick(viewer);
        ASSERT_NE(viewer.getStatistics()->getOverlayList(), nullptr);
        // The new list counts from its own first frame, whereas the viewer has run several by now.
        EXPECT_EQ(viewer.getStatistics()->getOverlayList()->getFrame(), 1);

        statistics->setMode(1);
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test.
        EXPECT_EQ(viewer.getStatistics()->takeOverlayText().rfind("FPS: ", 0), 0u);

        // A drawn frame shows the mode's text through the text overlay (none in mode 0).
        QxTextOverlay* overlay = viewer.getOverlays()->getTextOverlay();
        ASSERT_NE(overlay, nullptr);
        // Reads the buffer anew at each call, since drawing another text may replace it. Six
        // vertices are taken per glyph, and a missing buffer counts as no glyphs.
        auto glyphCapacity = [&] {
            const QxVertexBuffer* vertices =
                overlay->getModel()->getRenderBatches().front()->getGeometry()->getVertexBuffer();
            return vertices ? vertices->getNbVertices() / 6 : 0;
        };
        statistics->setMode(0);
        viewer.requestRedraw(false);
        tick(viewer);
        EXPECT_EQ(glyphCapacity(), 0);
        statistics->setMode(1);
        viewer.requestRedraw(false);
        tick(viewer);
        // The sample text has 49 characters, so the buffer must hold at least 49 * 6 = 294
        // vertices.
        EXPECT_GE(glyphCapacity(), int(std::string("FPS: 0.00 (inf ms)Update: 0.00 ms Render: 0.00 ms").size()));
    }
    // The viewer's manager went with it.
    EXPECT_EQ(QxStatisticsManager::getCurrent(), fallback);
}

TEST(ViewerStatistics, TheEngineRecordsTheNextFramesIntoTheConfigurationFolder)
{
    TestEngine engine(datasetsXml({{"one", {"a"}}}));
    QxViewer& viewer = engine.viewer();
    // A recording of no frames and one without a name are both refused, and neither keeps the
    // valid request below from starting.
    EXPECT_FALSE(engine.engine().recordStatistics("frames", 0));
    EXPECT_FALSE(engine.engine().recordStatistics("", 2));
    ASSERT_TRUE(engine.engine().recordStatistics("frames", 2));
    const std::string file = viewer.getStatisticsManager()->getRecordingFileName();
    EXPECT_EQ(file, viewer.getConfig()->getResourcePath(4) + "frames0.iphone.es2.csv");

    for (int frame = 0; frame < 3; ++frame) {
        viewer.requestRedraw(false);
        tick(viewer);
    }
    // Two frames, then the third finds the recording full and ends it.
    EXPECT_FALSE(viewer.getStatisticsManager()->isRecording());
    const std::string text = readFile(file);
    // Three line ends: the heading that starts with "Time," and one line for each of the two
    // recorded frames.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(text.substr(0, 5), "Time,");
    EXPECT_NE(text.find(",\n\"", 0), std::string::npos);
}
