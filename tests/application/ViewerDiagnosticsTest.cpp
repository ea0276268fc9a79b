/*
 * Checks the viewer's diagnostic output at successive stages: the build text and loading text
 * before set-up, after set-up and after a dataset has loaded, and then the line batch that draws a
 * transform's axes. The order of the calls matters, since both texts gain lines once the
 * configuration has been set up.
 */
#include "application/QxViewerDiagnostics.h"
#include "buffers/QxDataBuffer.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "support/TestEngine.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using QxEngine::QxViewer;

namespace {

const std::string mscTwoDatasets = datasetsXml({{"first", {"ground", "roofs"}}, {"second", {"water"}}});

} // namespace

TEST(ViewerDiagnostics, TextsDescribeTheBuildAndTheLoading)
{
    // The two load threads asked for here are the "LoadThread 0" and "LoadThread 1" lines expected
    // after loading.
    ConfiguredViewer configured(
        "<flags><flag name='tesmar' value='on'/><flag name='loadThreads' value='2'/></flags>"
        "<datasets>" +
        mscTwoDatasets + "</datasets>");
    QxViewer& viewer = configured.viewer;
    QxEngine::QxViewerDiagnostics& diagnostics = *viewer.getDiagnostics();
    viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
    const std::string build = "Platform: iPhone\nCompileOption: OGLES2\nCompileOption: USING_TEXTURES\n"
                              "CompileOption: USE_PVRT_TEXTURES\nCompileOption: TOUCHSCREEN_SUPPORT\n";
    EXPECT_EQ(diagnostics.getBuildInfoText(), build);
    viewer.updateProjection(320, 240);
    // Before set-up the text has no thread lines, but it already shows the size given to
    // updateProjection.
    EXPECT_EQ(diagnostics.getLoadingInfoText(), "Screen: 320 x 240\nLoadQueue: 0\nLoadedQueue 0 \n");

    ASSERT_EQ(configured.setUp(), 0);
    EXPECT_EQ(diagnostics.getBuildInfoText(), build + "LARGE_MEMORY_FOOTPRINT: 0\nTESMAR: 1\n");
    ASSERT_EQ(viewer.loadDataset(0), 0);
    // The pending tasks are run and the frame ended before the text is read, which then has to
    // show empty queues and idle threads.
    viewer.runPendingTasks();
    viewer.endFrame();
    EXPECT_EQ(diagnostics.getLoadingInfoText(), "Screen: 320 x 240\nLoadQueue: 0\nLoadThread 0 empty\n"
                                                "LoadThread 1 empty\nLoadedQueue 0 \n");

    // One batch, rewritten for each transform: red, green and blue lines from the origin.
    QxTransform moved;
    moved.setTranslation(QxVec3f(10, 20, 30));
    QxRenderBatch* batch = diagnostics.makeAxisBatch(QxTransform::identity());
    // The second call has to return the same batch, so the vertices read below are those of the
    // moved transform and no longer those of the identity.
    EXPECT_EQ(diagnostics.makeAxisBatch(moved), batch);
    ASSERT_EQ(batch->getGeometry()->getPrimitiveType(), QxGeometry::eLines);
    const QxVertexBuffer& vertices = *batch->getGeometry()->getVertexBuffer();
    const unsigned char* bytes = vertices.getData()->getData();
    const int stride = vertices.getFormat()->getStride();
    struct Vertex
    {
        float x, y, z;
        unsigned char r, g, b, a;
    };
    // Two vertices make one line: each axis starts at the translation (10, 20, 30) and ends one
    // unit further, so the x axis ends at 11, 20, 30.
    const Vertex expected[6] = {{10, 20, 30, 255, 0, 0, 255}, {11, 20, 30, 255, 0, 0, 255},
                                {10, 20, 30, 0, 255, 0, 255}, {10, 21, 30, 0, 255, 0, 255},
                                {10, 20, 30, 0, 0, 255, 255}, {10, 20, 31, 0, 0, 255, 255}};
    for (int i = 0; i < 6; ++i) {
        float position[3];
        // Each vertex starts at i x stride with three floats, and its four colour bytes follow
        // directly. Copying the floats out avoids reading them through a byte pointer that may not
        // be aligned.
        std::memcpy(position, bytes + i * stride, sizeof(position));
        const unsigned char* colour = bytes + i * stride + sizeof(position);
        EXPECT_EQ(QxVec3f(position[0], position[1], position[2]),
                  QxVec3f(expected[i].x, expected[i].y, expected[i].z))
            << i;
        EXPECT_EQ(std::vector<int>(colour, colour + 4),
                  (std::vector<int>{expected[i].r, expected[i].g, expected[i].b, expected[i].a}))
            << i;
    }
}
