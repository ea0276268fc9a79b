/*
 * Drives whole viewers through configurations, datasets, notifications, camera and projection
 * arithmetic, renderer choice, frames and calls from other threads. Most tests write a small XML
 * configuration, hand it to a viewer through a helper, then compare return codes, the notification
 * codes a listener recorded and the children of the scene root. Loading is split in two: part
 * happens inside the call, the rest in tasks queued for the next frame, which the tests run with
 * runPendingTasks followed by endFrame. Listeners are local objects registered by pointer, so they
 * are removed before they go out of scope.
 */
#include "support/EglDevice.h"
#include "support/ExpectNear.h"
#include "support/TestEngine.h"

#include "application/QxRenderOptions.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxPendingTask.h"
#include "camera/QxCamera2.h"
#include "foundation/QxIProjectionXform.h"
#include "foundation/QxPositionToolbox.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "loadthreads/QxPendingTaskQueue.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxVisual.h"
#include "platform/drawing/GLESContext.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderer/QxModel.h"
#include "renderer/QxNullRenderer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxWireState.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "threads/QxThreadRole.h"
#include "tiles/QxQuadtreeLayout.h"
#include "transforms/QxTransform.h"
#include "xml/QxXmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <thread>

using QxEngine::QxViewer;

namespace {

// The tests rely on the layer counts: the first dataset puts two nodes under the scene root, the
// second one. The text holds bare dataset elements, so a test that writes its own file wraps them
// in a datasets element.
const std::string mscTwoDatasets = datasetsXml({{"first", {"ground", "roofs"}}, {"second", {"water"}}});

} // namespace

TEST(Viewer, DatasetLoadingIsAnnouncedInOrderAndReplayedToLateListeners)
{
    TestEngine engine(mscTwoDatasets);
    QxViewer& viewer = engine.viewer();
    RecordingListener early;
    for (unsigned code = QxViewer::eDatasetLoading; code <= QxViewer::eDatasetUnloaded; ++code)
        viewer.addListener(code, &early, true);
    // A configuration without dataset has reached "dataset loading" only.
    EXPECT_EQ(early.mCodes, (std::vector<unsigned>{10}));

    ASSERT_EQ(viewer.loadDataset(0), 0);
    EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), 2u);
    RecordingListener late;
    viewer.addListener(QxViewer::eDatasetLoaded, &late, true);
    viewer.addListener(QxViewer::eDatasetLoaded, &late, true);
    viewer.addListener(QxViewer::eDatasetUnloaded, &late, true);
    // The same listener was added twice for the loaded code, yet it hears the replay once. The
    // list further down shows that it is also registered once, with a single 11 for the second
    // load. Nothing is replayed for the unloaded code, as a dataset is loaded at this point.
    EXPECT_EQ(late.mCodes, (std::vector<unsigned>{11}));

    ASSERT_EQ(viewer.loadDataset(1), 0);
    viewer.unloadDataset();
    // The first 10 is the replay. Then 10 and 11 come from loading dataset 0, 12 and 13 from
    // loadDataset(1) unloading it, 10 and 11 from dataset 1, and the last 12 and 13 from the
    // explicit unload.
    EXPECT_EQ(early.mCodes, (std::vector<unsigned>{10, 10, 11, 12, 13, 10, 11, 12, 13}));
    EXPECT_EQ(late.mCodes, (std::vector<unsigned>{11, 13, 11, 13}));
    EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), 0u);
    EXPECT_FALSE(viewer.getConfig()->hasSelectedDataset());

    for (unsigned code = QxViewer::eDatasetLoading; code <= QxViewer::eDatasetUnloaded; ++code)
        viewer.removeListener(code, &early);
    viewer.removeListener(QxViewer::eDatasetLoaded, &late);
    viewer.removeListener(QxViewer::eDatasetUnloaded, &late);
}

TEST(Viewer, LoadDatasetReportsWhatWentWrong)
{
    struct Case
    {
        std::string datasets;
        unsigned index;
        int expected;
        // Children of the scene root after the call, one for each layer that was accepted.
        unsigned layerNodes;
    };
    // With two datasets the valid indices are 0 and 1, so 2 is the first to be refused, and with
    // no dataset even 0 is. Skipped layers do not make the call fail as long as one remains: the
    // last row describes three layers, keeps two and returns 0.
    const Case cases[] = {
        {mscTwoDatasets, 1, 0, 1},
        {mscTwoDatasets, 2, QxViewer::eInvalidDatasetIndex, 0},
        {"", 0, QxViewer::eInvalidDatasetIndex, 0},
        // Layers of a kind nobody makes are skipped; none left is an error.
        {"<dataset name='d'><layer name='a' type='QxUnknownLayer'/></dataset>", 0, QxViewer::eNoValidLayer, 0},
        {"<dataset name='d'/>", 0, QxViewer::eNoValidLayer, 0},
        // A second layer of the same name is refused by the registry.
        {datasetsXml({{"d", {"a", "a", "b"}}}), 0, 0, 2},
    };
    for (const Case& c : cases) {
        TestEngine engine(c.datasets);
        RecordingListener listener;
        engine.viewer().addListener(QxViewer::eDatasetLoaded, &listener, false);
        EXPECT_EQ(engine.viewer().loadDataset(c.index), c.expected) << c.datasets << " #" << c.index;
        EXPECT_EQ(engine.viewer().getSceneRoot()->getNumChildren(), c.layerNodes) << c.datasets;
        // The loaded notification must go with a result of 0: one on success, none on any failure.
        EXPECT_EQ(listener.mCodes.size(), c.expected == 0 ? 1u : 0u) << c.datasets;
        engine.viewer().removeListener(QxViewer::eDatasetLoaded, &listener);
    }
}

namespace {

// Makes no layer, as the loader of a layer whose archive cannot be read does.
class FailingLayerLoader : public QxLayerLoader
{
public:
    QxRefPtr<QxLayer> load(const QxLayerDescription&, QxArchiveManager*) override { return nullptr; }
};

// An empty layer that gives no node to place in the scene.
class NodelessLayer : public QxEmptyLayer
{
public:
    using QxEmptyLayer::QxEmptyLayer;
    QxNode* editNode() override { return nullptr; }
};

class NodelessLayerLoader : public QxLayerLoader
{
public:
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* archiveManager) override
    {
        // The layer is built on the archive manager's owner, which is dereferenced here. This
        // loader therefore needs a manager that has an owner, such as a viewer's, and not one made
        // with a null owner as in the projection tests below.
        return QxRefPtr<QxLayer>(new NodelessLayer(description.mName, "", *archiveManager->getOwner()));
    }
};

// The messages of the logged lines, without their time stamps and level tags.
std::vector<std::string> loggedMessages(const std::string& log)
{
    std::vector<std::string> messages;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // Cuts behind the first "] " alone, so "[tag] a [b] c" gives "a [b] c" and brackets inside
        // a message survive. A line without that mark is kept whole, so unexpected output still
        // shows up in the comparison.
        const size_t tag = line.find("] ");
        messages.push_back(tag == std::string::npos ? line : line.substr(tag + 2));
    }
    return messages;
}

} // namespace

// A skipped layer is logged once, with its name, its type and the reason; a dataset left without any layer
// is logged too.
TEST(Viewer, LoadDatasetLogsEachLayerItSkipsAndWhy)
{
    struct Case
    {
        std::string datasets;
        int expected;
        // The complete list of expected lines in their order. An empty list therefore demands that
        // a load without skipped layers logs nothing at all.
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {datasetsXml({{"d", {"a", "b"}}}), 0, {}},
        {"<dataset name='d'><layer name='a' type='QxUnknownLayer'/></dataset>",
         QxViewer::eNoValidLayer,
         {"Dataset \"d\", skipped layer \"a\" of type \"QxUnknownLayer\": no loader of that type",
          "Dataset \"d\" has no valid layer (of 1 described)"}},
        {"<dataset name='d'><layer name='f' type='QxFailingLayer'/><layer name='a' "
         "type='QxEmptyLayer'/></dataset>",
         0,
         {"Dataset \"d\", skipped layer \"f\" of type \"QxFailingLayer\": its loader made no layer"}},
        {datasetsXml({{"d", {"a", "a", "b"}}}),
         0,
         {"Dataset \"d\", skipped layer \"a\" of type \"QxEmptyLayer\": a layer of that name exists"}},
        {"<dataset name='d'><layer name='n' type='QxNodelessLayer'/></dataset>",
         QxViewer::eNoValidLayer,
         {"Dataset \"d\", skipped layer \"n\" of type \"QxNodelessLayer\": it has no node",
          "Dataset \"d\" has no valid layer (of 1 described)"}},
        {"<dataset name='d'/>", QxViewer::eNoValidLayer, {"Dataset \"d\" has no valid layer (of 0 described)"}},
    };
    for (const Case& c : cases) {
        TestEngine engine(c.datasets);
        // Every case has its own engine and so its own registry, which is why the two loaders are
        // registered again each time, before the dataset is loaded.
        QxLayerRegistry& registry = *engine.viewer().getArchiveManager()->getLayerRegistry();
        registry.registerLoader("QxFailingLayer", new FailingLayerLoader());
        registry.registerLoader("QxNodelessLayer", new NodelessLayerLoader());
        // The capture encloses the load alone, so that lines logged while the engine was built do
        // not enter the comparison.
        testing::internal::CaptureStdout();
        const int result = engine.viewer().loadDataset(0);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.expected) << c.datasets;
        EXPECT_EQ(loggedMessages(log), c.logged) << c.datasets;
    }
}

// What did not load stays in the loading status until the configuration goes: each failure once, however
// often it recurs (a dataset loaded again, a report from several load threads at once), in the order found.
TEST(Viewer, LoadFailuresAreKeptOnceEachUntilTheConfigurationIsUnloaded)
{
    // The archive walls.bin is never written, so layer w fails in every load. Layer a still loads,
    // which keeps the result of loadDataset at 0 and leaves the failure list as the place where
    // the missing archive shows.
    TestEngine engine("<dataset name='d'><layer name='a' type='QxEmptyLayer'/>"
                      "<layer name='w' type='QxSimpleLayer' archive='walls.bin'/></dataset>");
    QxViewer& viewer = engine.viewer();
    EXPECT_TRUE(engine.engine().getLoadFailures().empty());
    testing::internal::CaptureStdout();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    viewer.unloadDataset();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&viewer] {
            // Gives the thread the role of a load thread, so the reports arrive as they do from
            // the viewer's own loading. The role is set before the first report.
            QxThreadRole::markLoadThread();
            for (int n = 0; n < 50; ++n)
                viewer.reportLoadFailure("part " + std::to_string(n % 5) + " of x does not load");
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string log = testing::internal::GetCapturedStdout();

    const std::vector<std::string> failures = engine.engine().getLoadFailures();
    // Loading the dataset twice gives one entry for walls.bin. The threads make 4 * 50 = 200
    // reports, but n % 5 yields just five different texts, so 1 + 5 = 6 entries remain.
    ASSERT_EQ(failures.size(), 6u);
    // The archive's failure must come first, because both loads were over before the threads
    // started. The order among the five thread reports depends on timing and is not checked.
    EXPECT_NE(failures[0].find("the archive of the layer 'w' does not load from "), std::string::npos);
    EXPECT_NE(failures[0].find("/walls.bin: it does not exist"), std::string::npos) << failures[0];
    const std::vector<std::string> logged = loggedMessages(log);
    // The log follows the same rule as the list: six lines, one per distinct failure, and none for
    // a repeat.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& line) { return line.starts_with("Not loaded: "); }),
              6)
        << log;
    viewer.unloadConfiguration();
    EXPECT_TRUE(engine.engine().getLoadFailures().empty());
}

TEST(Viewer, ListenersChangingTheListDuringANotificationDoNotDisturbThePass)
{
    TestEngine engine(mscTwoDatasets);
    QxViewer& viewer = engine.viewer();
    RecordingListener first;
    RecordingListener second;
    RecordingListener added;
    // Runs in the middle of the notification pass and changes the very list being told: it removes
    // itself, removes a listener still waiting for its turn and adds a new one.
    first.mOnNotify = [&](unsigned code, QxEngine::QxSceneHost* sender) {
        sender->removeListener(code, &first);
        sender->removeListener(code, &second);
        sender->addListener(code, &added, false);
    };
    viewer.addListener(QxViewer::eDatasetLoaded, &first, false);
    viewer.addListener(QxViewer::eDatasetLoaded, &second, false);
    ASSERT_EQ(viewer.loadDataset(0), 0);
    EXPECT_EQ(first.mCodes.size(), 1u);
    // The second listener was removed before its turn and is still told, while the added one is
    // not. The pass keeps to the listeners registered when it began, so a removed listener must
    // stay alive until the pass is over.
    EXPECT_EQ(second.mCodes.size(), 1u);
    EXPECT_TRUE(added.mCodes.empty());
    ASSERT_EQ(viewer.loadDataset(1), 0);
    // From the next notification on the changes count: the first listener stays at one call and
    // the added one gets its first.
    EXPECT_EQ(first.mCodes.size(), 1u);
    EXPECT_EQ(added.mCodes.size(), 1u);
    viewer.removeListener(QxViewer::eDatasetLoaded, &added);
}

TEST(Viewer, ViewRaysGoThroughTheScreenPointsTheCameraProjects)
{
    TestEngine engine(mscTwoDatasets);
    QxViewer& viewer = engine.viewer();
    viewer.updateProjection(800, 600);
    QxCamera2& camera = *viewer.getCamera();
    camera.setPosition(QxVec3f(10.0f, -5.0f, 30.0f));
    // Direction, up and right are unit vectors at right angles to each other (0.6 * 0.8 - 0.8 *
    // 0.6 = 0). The tilt makes the test notice swapped axes that a view along one axis would hide.
    camera.setOrientation(QxVec3f(0.0f, 0.6f, -0.8f), QxVec3f(0.0f, 0.8f, 0.6f), QxVec3f(1.0f, 0.0f, 0.0f));

    struct Case
    {
        float x;
        float y;
    };
    const Case cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.9f}, {1.0f, 0.0f}};
    for (const Case& c : cases) {
        const float point[2] = {c.x, c.y};
        QxVec3f direction;
        viewer.computeViewRay(point, direction);
        EXPECT_NEAR(direction.length(), 1.0f, 1e-5f);
        // The distance of 50 is arbitrary: dividing by the clip coordinate w below cancels it, so
        // any point ahead of the camera on the same ray lands on the same screen position.
        const QxVec3f p = camera.getPosition() + direction * 50.0f;
        const QxVector<4, float> clip =
            camera.getProjectionMatrix() * (camera.getViewMatrix() * QxVector<4, float>(p[0], p[1], p[2], 1.0f));
        // Normalised screen coordinates run downwards; clip coordinates upwards.
        EXPECT_NEAR(clip[0] / clip[3], 2.0f * c.x - 1.0f, 1e-4f) << c.x << "," << c.y;
        // For the screen point (0.25, 0.9) the expected clip position is x = 2 * 0.25 - 1 = -0.5
        // and y = 1 - 2 * 0.9 = -0.8, which lies left of the middle and near the bottom.
        EXPECT_NEAR(clip[1] / clip[3], 1.0f - 2.0f * c.y, 1e-4f) << c.x << "," << c.y;
    }
    const float centre[2] = {0.5f, 0.5f};
    QxVec3f direction;
    viewer.computeViewRay(centre, direction);
    // Through the middle of the screen the ray is the camera's own direction.
    EXPECT_NEAR(direction[1], 0.6f, 1e-5f);
    EXPECT_NEAR(direction[2], -0.8f, 1e-5f);
}

TEST(Viewer, FieldOfViewSpansTheWindowWidthAndPixelsKeepTheirAngle)
{
    TestEngine engine(mscTwoDatasets);
    QxViewer& viewer = engine.viewer();
    viewer.updateProjection(640, 480);
    viewer.setFieldOfView(60.0);
    const double degrees = 180.0 / std::numbers::pi;
    EXPECT_NEAR(viewer.getHorizontalFov() * degrees, 60.0, 1e-4);
    // The vertical angle follows from the window's shape: 480 / 640 = 0.75, and scaling applies to
    // the tangent of the half angle, not to the angle. 0.75 * tan 30° is about 0.433, which gives
    // roughly 46.8 degrees and not 45.
    EXPECT_NEAR(viewer.getVerticalFov() * degrees,
                2.0 * std::atan(0.75 * std::tan(std::numbers::pi / 6.0)) * degrees, 1e-4);
    // Twice the width: each pixel keeps its angle, so the view widens.
    viewer.updateProjection(1280, 480);
    // Doubling the width doubles the tangent of the half angle: 2 * tan 30° is about 1.155, so the
    // view becomes roughly 98.2 degrees wide, not 120.
    EXPECT_NEAR(viewer.getHorizontalFov() * degrees,
                2.0 * std::atan(2.0 * std::tan(std::numbers::pi / 6.0)) * degrees, 1e-4);
    EXPECT_EQ(viewer.getScreen().mWidth, 1280u);
}

TEST(Viewer, ConfigurationFailuresLeaveNoConfiguration)
{
    TempDir dir;
    // One viewer serves all cases, so a failed set-up must also leave it fit for the next one. The
    // good file has to come last, since the checks after the loop read its configuration.
    QxEngine::QxEngineContextImpl context;
    QxViewer& viewer = *context.getViewer();
    struct Case
    {
        std::string file;
        std::string text;
        int expected;
    };
    // A file that is absent and one that is empty share code 8; text that is not complete XML
    // gives 9.
    const Case cases[] = {
        {"missing.xml", "", 8},
        {"empty.xml", "", 8},
        {"broken.xml", "<qxconfig><datasets>", 9},
        {"good.xml", "<qxconfig><datasets>" + mscTwoDatasets + "</datasets></qxconfig>", 0},
    };
    for (const Case& c : cases) {
        if (c.file != "missing.xml")
            dir.write(c.file, c.text);
        EXPECT_EQ(viewer.setupFromConfiguration(dir.file(c.file), 0, ""), c.expected) << c.file;
        // The configuration exists exactly when set-up returned 0, so callers can tell failure
        // from the null pointer as well.
        EXPECT_EQ(viewer.getConfig() != nullptr, c.expected == 0) << c.file;
    }
    ASSERT_EQ(viewer.getConfig()->getNumberOfDatasets(), 2);
    EXPECT_EQ(viewer.getConfig()->getDataset(1).mName, "second");
    EXPECT_EQ(viewer.getConfig()->getDataset(0).mLayers.size(), 2u);
    EXPECT_EQ(viewer.getConfig()->getDataset(0).mLayers[1].mName, "roofs");
}

// Simple layers whose archives hold a quadtree layout with the given projection descriptors must agree on
// one projection: the first named descriptor sets it, the layers before a failing one stay in the scene,
// and a failed load is not announced as loaded.
TEST(Viewer, TheLayersOfADatasetMustAgreeOnTheirProjection)
{
    using Descriptors = std::vector<std::string>;
    struct Case
    {
        const char* what;
        Descriptors descriptors;
        int expected;
        // Layers that stay under the root, including after a failure: 1 when the second layer is
        // the one that fails, 0 when the first does.
        unsigned layerNodes;
        // Whether the descriptors that could be read name a projection. Rows that fail with 102
        // have true here too; the check below combines it with the result, since a failed load
        // must leave no projection.
        bool projection;
    };
    const std::string utm32 = "name=utm&zone=32&north=true&xoffset=100&yoffset=200";
    // 102 stands for layers that disagree, 100 for a descriptor that cannot be parsed. Offsets are
    // compared with a tolerance somewhere between 1e-7, which passes, and 1e-5, which fails. A
    // descriptor without a name takes no part in the comparison, so xoffset=7 goes with xoffset=5.
    // Two empty descriptors load well but give no projection.
    const Case cases[] = {
        {"the same UTM zone", {utm32, utm32}, 0, 2, true},
        {"another zone", {utm32, "name=utm&zone=33&north=true&xoffset=100&yoffset=200"}, 102, 1, true},
        {"another hemisphere", {utm32, "name=utm&zone=32&north=false&xoffset=100&yoffset=200"}, 102, 1, true},
        {"offsets 1e-7 apart", {utm32, "name=utm&zone=32&north=true&xoffset=100.0000001&yoffset=200"}, 0, 2, true},
        {"offsets 1e-5 apart", {utm32, "name=utm&zone=32&north=true&xoffset=100&yoffset=200.00001"}, 102, 1, true},
        {"another system", {utm32, "name=swiss_grid&xoffset=100&yoffset=200"}, 102, 1, true},
        {"a named system, then no name", {"name=swiss_grid&xoffset=5", "xoffset=7"}, 0, 2, true},
        {"no descriptor", {"", ""}, 0, 2, false},
        {"a piece without a value", {"name=utm&zone", utm32}, 100, 0, false},
        {"a piece with two values", {utm32, "name=utm=32"}, 100, 1, false},
        {"a key given twice", {"name=utm&name=utm"}, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string layers;
        // Writes one real archive per descriptor with a manager of its own. The output stream is
        // local to the loop body, so it is closed, and its content on disk, before the viewer
        // opens the archive.
        for (size_t i = 0; i < c.descriptors.size(); ++i) {
            QxSpatialTagMap tags;
            QxArchiveManager manager(&tags, nullptr, 2);
            QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
            layout->setRootSize(64.0f);
            layout->setProjectionDescriptor(c.descriptors[i]);
            const std::string archive = "layer" + std::to_string(i) + ".bin";
            std::ofstream file(dir.file(archive), std::ios::binary);
            QxDataLayoutWriter writer(layout.get(), &manager);
            ASSERT_TRUE(writer.begin(file) && writer.finish());
            layers += "<layer name='l" + std::to_string(i) + "' type='QxSimpleLayer' archive='" + archive + "'/>";
        }
        QxEngine::QxEngineContextImpl context;
        QxViewer& viewer = *context.getViewer();
        const std::string config = dir.write("qx_config.xml", "<qxconfig><datasets><dataset name='d'>" + layers +
                                                                  "</dataset></datasets></qxconfig>");
        ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
        RecordingListener loaded;
        viewer.addListener(QxViewer::eDatasetLoaded, &loaded, false);
        EXPECT_EQ(viewer.loadDataset(0), c.expected);
        EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), c.layerNodes);
        // The viewer gives a projection only after a load that succeeded, even when the first
        // layer's descriptor was good.
        EXPECT_EQ(viewer.getProjection() != nullptr, c.projection && c.expected == 0);
        EXPECT_EQ(loaded.mCodes.size(), c.expected == 0 ? 1u : 0u);
        // What a failed load left goes with the next unload.
        viewer.unloadDataset();
        EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), 0u);
        viewer.removeListener(QxViewer::eDatasetLoaded, &loaded);
    }
}

// A layer's model placed by latitude and longitude goes through the dataset's projection, which exists only
// once every layer of the dataset is made.
TEST(Viewer, LayerModelsArePlacedThroughTheDatasetProjection)
{
    TempDir dir;
    {
        QxSpatialTagMap tags;
        QxArchiveManager manager(&tags, nullptr, 2);
        QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
        layout->setRootSize(64.0f);
        // The layer's archive is what brings the projection into the dataset; without this
        // descriptor the model's latitude and longitude could not be converted.
        layout->setProjectionDescriptor("name=utm&zone=32&north=true&xoffset=690000&yoffset=5330000");
        std::ofstream file(dir.file("layer.bin"), std::ios::binary);
        QxDataLayoutWriter writer(layout.get(), &manager);
        ASSERT_TRUE(writer.begin(file) && writer.finish());
        QxRefPtr<QxNode> box(new QxNode());
        box->addChild(new QxNode());
        // The configuration names the resource plain box.bin; the file has to lie in the data
        // folder beside the configuration to be found.
        std::filesystem::create_directories(dir.file("data"));
        ASSERT_TRUE(manager.saveFile(box.get(), dir.file("data/box.bin"), "bin"));
    }
    const double latitude = 48.1, longitude = 11.5, height = 4.0;
    const std::string config = dir.write(
        "qx_config.xml",
        "<qxconfig><resources><models><model id='box' resource='box.bin'/></models></resources>"
        "<datasets><dataset name='d'><layer name='ground' type='QxSimpleLayer' archive='layer.bin'>"
        "<model resource='box' transform='translateLatLongHeight(48.1,11.5,4)'/></layer></dataset></datasets>"
        "</qxconfig>");
    QxEngine::QxEngineContextImpl context;
    QxViewer& viewer = *context.getViewer();
    ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
    ASSERT_EQ(viewer.loadDataset(0), 0);
    ASSERT_NE(viewer.getProjection(), nullptr);
    double x = 0, y = 0, z = 0;
    // The expected place is computed with the viewer's own projection rather than written as
    // numbers, so the test checks that the model passes through it, not the accuracy of the
    // conversion.
    ASSERT_TRUE(viewer.getProjection()->toXYZ(&x, &y, &z, true, true, latitude, longitude, height));

    // The model hangs somewhere below the layer's node: find the node that carries its placement.
    std::vector<QxSpatial*> open{viewer.getSceneRoot()};
    bool found = false;
    while (!open.empty() && !found) {
        QxSpatial* spatial = open.back();
        open.pop_back();
        if (!spatial)
            continue;
        const QxVec3f at = spatial->getLocalTransform().getTranslation();
        // Compares the local translation, which is where the placement is stored. The transform
        // holds floats while x, y and z are doubles, so exact equality cannot be expected.
        found = std::fabs(at[0] - x) < 0.01 && std::fabs(at[1] - y) < 0.01 && std::fabs(at[2] - z) < 0.01;
        if (QxNode* node = spatial->asNode())
            for (unsigned i = 0; i < node->getNumChildren(); ++i)
                open.push_back(node->getChild(int(i)));
    }
    EXPECT_TRUE(found) << "no model at (" << x << ", " << y << ", " << z << ")";
}

TEST(Viewer, ToolboxFollowsTheSelectedDataset)
{
    TestEngine engine(mscTwoDatasets);
    // The toolbox is fetched once, before a dataset is loaded, and used throughout. Its answers
    // must change with the selection, so the reference system has to be asked for again after each
    // load or unload and not kept.
    QxEngine::QxPositionToolbox* toolbox = engine.engine().getPositionToolbox();
    ASSERT_NE(toolbox, nullptr);
    EXPECT_FALSE(toolbox->getGeoReferencedSRS().valid());
    ASSERT_EQ(engine.viewer().loadDataset(0), 0);
    EXPECT_TRUE(toolbox->getGeoReferencedSRS().valid());
    engine.viewer().unloadDataset();
    EXPECT_FALSE(toolbox->getGeoReferencedSRS().valid());
}

TEST(Viewer, ErrorCodesHaveTheirTexts)
{
    QxViewer viewer;
    struct Case
    {
        int code;
        std::string expected;
    };
    const std::string outOfRange = "Fatal Error, missing error string: out of range";
    // Codes below 100 belong to the configuration, with unknown ones such as -1 and 99 sharing one
    // text. Codes from 100 on are the viewer's own: 104 is the last with a text, and 105 begins
    // the range reported as missing.
    const Case cases[] = {
        {-1, "Unknown error code"},
        {0, "No Error"},
        {8, "Could not find configuration file or it is empty"},
        {99, "Unknown error code"},
        {100, "Error Parsing Archive on loadDataset()"},
        {101, "Invalid Dataset Index (larger than number of datasets?)"},
        {102, "Error on Dataset Projection (probably problem with mixing multiple projections)"},
        {104, "Cannot load RenderingTechniques"},
        {105, outOfRange},
        {1000, outOfRange},
    };
    for (const Case& c : cases)
        EXPECT_EQ(viewer.getErrorString(c.code), c.expected) << c.code;
    EXPECT_FALSE(viewer.getErrorString(103).empty());
    // Configuration texts share one string that the next such call overwrites.
    const std::string& first = viewer.getErrorString(0);
    viewer.getErrorString(9);
    EXPECT_EQ(&first, &viewer.getErrorString(-7));
}

TEST(Viewer, RendererCodesChooseTheBackEnd)
{
    // Without a current GL context the OpenGL ES 2 code cannot draw either: it gets the null renderer too.
    // Vulkan needs no context: its code draws with Vulkan wherever a device qualifies.
    const int vulkan =
        QxRendererFactory::canCreate(QxRenderer::eTypeVulkan) ? QxRenderer::eTypeVulkan : QxRenderer::eTypeNull;
    // Includes codes that stand for no back end, such as -3: an unknown code yields a working null
    // renderer and not a null pointer.
    for (int code : {0, 1, 2, 3, 4, 5, 6, -3}) {
        QxViewer viewer(code, nullptr);
        EXPECT_EQ(viewer.getRenderer()->getType(),
                  code == QxViewer::eRendererVulkan ? vulkan : QxRenderer::eTypeNull)
            << code;
        // Whatever back end was chosen, it must look through the viewer's own camera.
        EXPECT_EQ(viewer.getRenderer()->getCamera(), viewer.getCamera()) << code;
    }
    // Placed after the first loop so that the checks needing no EGL still run on a machine without
    // such a device.
    REQUIRE_EGL_DEVICE();
    std::unique_ptr<platform::GLESContext> context = platform::GLESContext::create();
    // The context has to be current before the viewers are built, because the constructor already
    // decides on the renderer.
    ASSERT_TRUE(context && context->makeCurrent());
    {
        QxViewer gl(QxViewer::eRendererOpenGLES2, nullptr);
        EXPECT_EQ(gl.getRenderer()->getType(), QxRenderer::eTypeOpenGLES2);
        QxViewer other(QxViewer::eRendererOpenGLES1, nullptr);
        EXPECT_EQ(other.getRenderer()->getType(), QxRenderer::eTypeNull);
    }
    // The inner scope has destroyed both viewers by now. The GL renderer must go while its context
    // is still current, so this call may not move up.
    context->doneCurrent();
}

TEST(Viewer, AFreshViewerHasItsBinsConstantsStatesAndOneTaskForTheFirstFrame)
{
    QxViewer viewer;
    const QxRenderBinRegistry& bins = *viewer.getRenderBins();
    ASSERT_EQ(bins.getBins().size(), 4u);
    const char* const order[] = {"background", "scene", "transparent", "overlay"};
    // Compares the bin at each position with the bin found by name, which fixes the order in which
    // the four are kept and not just their presence.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bins.getBins()[i].get(), bins.getBin(order[i])) << order[i];
    EXPECT_TRUE(viewer.getTagMap()->findTag("cull").isValid());
    EXPECT_TRUE(viewer.getTagMap()->findTag("diffuse").isValid());
    EXPECT_EQ(viewer.getSceneRoot()->getName(), "root");
    ASSERT_NE(viewer.getShaderConstants(), nullptr);
    EXPECT_EQ(viewer.getShaderConstants()->getNbConstants(), 13);
    EXPECT_EQ(viewer.getShaderConstants()->getName(0), "PMatrixConstant");
    EXPECT_NE(viewer.getRenderOptions()->getWireState(), nullptr);
    EXPECT_EQ(viewer.getCamera()->getDirection(), QxVec3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(viewer.getDatasetExtent(), nullptr);
    // Construction queues one task. Running the tasks and ending the frame leaves nothing pending,
    // so a viewer without a configuration comes to rest after its first frame.
    EXPECT_EQ(viewer.getPendingTasks()->getCount(), 1u);
    EXPECT_TRUE(viewer.hasPendingWork());
    viewer.runPendingTasks();
    viewer.endFrame();
    EXPECT_FALSE(viewer.hasPendingWork());

    // The ratio follows the given range; the passes' far distance stays.
    viewer.setClipRange(2.0f, 1000.0f);
    EXPECT_EQ(viewer.getMinimumNear(), 2.0f);
    EXPECT_EQ(viewer.getMaximumFar(), 100000.0f);
    // 1000 / 2 = 500. The far value given enters the ratio but does not become the maximum, which
    // stays at 100000.
    EXPECT_EQ(viewer.getFarToNearRatio(), 500.0f);

    viewer.resetClearColor();
    EXPECT_EQ(viewer.getRenderer()->getClearColor()[1], 0.8f);
}

namespace {

// A renderer for which no technique file exists.
class UnknownRenderer : public QxNullRenderer
{
public:
    UnknownRenderer() : QxNullRenderer(nullptr) {}
    // Set-up looks up the technique file by renderer type, and this type has none. Everything else
    // behaves like the null renderer.
    int getType() const override { return 0; }
};

} // namespace

TEST(Viewer, CameraElementsPlaceAndTurnTheCamera)
{
    const float c30 = std::cos(std::numbers::pi_v<float> / 6.0f);
    struct Case
    {
        std::string element;
        bool expected;
        QxVec3f position;
        QxVec3f direction;
        QxVec3f up;
    };
    // The camera starts at (1, 2, 3) looking along +y, +z up.
    const Case cases[] = {
        {"<camera x='10'/>", true, {1, 2, 3}, {0, 1, 0}, {0, 0, 1}},
        {"<camera x='10' height='7'/>", true, {1, 2, 7}, {0, 1, 0}, {0, 0, 1}},
        {"<camera x='10' y='20'/>", true, {10, 20, 3}, {0, 1, 0}, {0, 0, 1}},
        // No projection to convert with: the position keeps x and y, the height still applies.
        {"<camera lat='48.1' lon='11.5' height='9'/>", false, {1, 2, 9}, {0, 1, 0}, {0, 0, 1}},
        {"<camera height='-4.5'/>", true, {1, 2, -4.5f}, {0, 1, 0}, {0, 0, 1}},
        {"<camera yaw='90'/>", true, {1, 2, 3}, {1, 0, 0}, {0, 0, 1}},
        {"<camera pitch='30'/>", true, {1, 2, 3}, {0, c30, 0.5f}, {0, -0.5f, c30}},
        {"<camera yaw='90' pitch='30'/>", true, {1, 2, 3}, {c30, 0, 0.5f}, {-0.5f, 0, c30}},
    };
    for (const Case& c : cases) {
        // A new camera for each case, since an element changes just what it names and would
        // otherwise pass its result on to the next case.
        QxCamera2 camera(true);
        camera.setPosition(QxVec3f(1, 2, 3));
        camera.setOrientation(QxVec3f(0, 1, 0), QxVec3f(0, 0, 1), QxVec3f(1, 0, 0));
        QxXmlDocument document("<qxconfig>" + c.element + "</qxconfig>");
        EXPECT_EQ(QxViewer::readCameraElement(document.select("/qxconfig/camera"), nullptr, &camera), c.expected)
            << c.element;
        expectNear(camera.getPosition(), c.position, c.element + " position");
        expectNear(camera.getDirection(), c.direction, c.element + " direction");
        expectNear(camera.getUp(), c.up, c.element + " up");
    }

    // Without angles the orientation stays, rolled or not.
    for (const char* turn : {"<camera yaw='35' pitch='-20' roll='15'/>", "<camera yaw='90' pitch='10'/>"}) {
        QxCamera2 camera(true);
        QxXmlDocument turned(std::string("<c>") + turn + "</c>");
        // The result is left unchecked, as this call merely brings the camera into a turned state.
        // What counts is that the second element, with a height alone, keeps direction and up.
        QxViewer::readCameraElement(turned.select("/c/camera"), nullptr, &camera);
        const QxVec3f direction = camera.getDirection();
        const QxVec3f up = camera.getUp();
        QxXmlDocument plain("<c><camera height='2'/></c>");
        EXPECT_TRUE(QxViewer::readCameraElement(plain.select("/c/camera"), nullptr, &camera));
        expectNear(camera.getDirection(), direction, turn);
        expectNear(camera.getUp(), up, turn);
    }
    QxXmlDocument none("<c/>");
    QxCamera2 camera(true);
    // A path that selects no element and, below, a missing camera both give false; neither may
    // crash.
    EXPECT_FALSE(QxViewer::readCameraElement(none.select("/c/camera"), nullptr, &camera));
    QxXmlDocument some("<c><camera x='1' y='1'/></c>");
    EXPECT_FALSE(QxViewer::readCameraElement(some.select("/c/camera"), nullptr, nullptr));
}

TEST(Viewer, SetUpAnnouncesItsPhasesAndUnloadsTheEarlierConfigurationFirst)
{
    ConfiguredViewer configured("<flags><flag name='useShaders' value='on'/></flags>"
                                "<camera x='5' y='6' height='7'/><datasets>" +
                                mscTwoDatasets + "</datasets>");
    QxViewer& viewer = configured.viewer;
    // Registered before set-up because the dataset loaded further down has layers of this type;
    // without a loader they would be skipped and the load would fail.
    viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
    RecordingListener listener;
    for (unsigned code = QxViewer::eConfigurationLoading; code <= QxViewer::eOverlaysLoaded; ++code)
        viewer.addListener(code, &listener, false);

    ASSERT_EQ(configured.setUp(), 0);
    // The pair 6 and 7 for unloading comes before 4 and 5 for loading, even on this first set-up
    // with nothing to unload. A listener must not take 6 as a sign that a configuration existed.
    EXPECT_EQ(listener.mCodes, (std::vector<unsigned>{6, 7, 4, 5}));
    EXPECT_TRUE(viewer.getRenderer()->getUseShaders());
    EXPECT_EQ(viewer.getCamera()->getPosition(), QxVec3f(5, 6, 7));
    EXPECT_FALSE(viewer.areOverlaysReady());
    // The viewer's default states are shared by the built-in techniques.
    ASSERT_NE(viewer.getTechniques(), nullptr);
    QxRenderingTechnique* colored = viewer.getTechniques()->find("sceneColored");
    ASSERT_NE(colored, nullptr);
    // Compares pointers: the technique's first pass must hold the same state objects as the
    // viewer, so that a change made to the viewer's fog or lighting reaches the technique.
    EXPECT_EQ(colored->getPassStateSet(0)->getFogState(), viewer.getRenderOptions()->getFogState());
    EXPECT_EQ(colored->getPassStateSet(0)->getLightingState(), viewer.getLightingState());

    // The overlays follow at the next frame; a late listener hears where set-up stands.
    viewer.runPendingTasks();
    viewer.endFrame();
    EXPECT_EQ(listener.mCodes, (std::vector<unsigned>{6, 7, 4, 5, 8, 9}));
    EXPECT_TRUE(viewer.areOverlaysReady());
    RecordingListener late;
    for (unsigned code : {8u, 9u})
        viewer.addListener(code, &late, true);
    // Registered for both 8 and 9 but told 9 alone: the replay gives the phase that set-up has
    // reached, not the ones it has passed through.
    EXPECT_EQ(late.mCodes, (std::vector<unsigned>{9}));

    // Again, with a dataset loaded and a file that does not set the flag.
    ASSERT_EQ(viewer.loadDataset(0), 0);
    listener.mCodes.clear();
    // Overwrites the same file with one that has no flags. The shader flag must fall back to off
    // and may not carry over from the earlier configuration.
    configured.dir.write("qx_config.xml", "<qxconfig/>");
    ASSERT_EQ(configured.setUp(), 0);
    EXPECT_EQ(listener.mCodes, (std::vector<unsigned>{6, 7, 4, 5}));
    EXPECT_FALSE(viewer.getRenderer()->getUseShaders());
    // Set-up has unloaded the dataset by itself, and the new overlays still wait for the next
    // frame, so the root is empty at this moment.
    EXPECT_EQ(viewer.getSceneRoot()->getNumChildren(), 0u);
    for (unsigned code = QxViewer::eConfigurationLoading; code <= QxViewer::eOverlaysLoaded; ++code)
        viewer.removeListener(code, &listener);
    viewer.removeListener(8, &late);
    viewer.removeListener(9, &late);
}

TEST(Viewer, SetUpFailsWithoutRenderingTechniques)
{
    struct Case
    {
        std::string body;
        // False swaps in the renderer whose type has no technique file.
        bool knownRenderer;
        int expected;
    };
    const Case cases[] = {
        {"", true, 0},
        {"<resources><techniques><technique name='extra'><pass/></technique></techniques></resources>", true, 0},
        // An include that cannot be read fails the configuration's techniques.
        {"<resources><techniques><technique filename='missing.xml'/></techniques></resources>", true, 104},
        // No technique file for the renderer: the configuration's own techniques are not read.
        {"<resources><techniques><technique name='extra'><pass/></technique></techniques></resources>", false,
         104},
        {"", false, 104},
    };
    for (const Case& c : cases) {
        ConfiguredViewer configured(c.body);
        // Must happen before set-up, which picks the technique file by the type of the renderer it
        // finds.
        if (!c.knownRenderer)
            configured.viewer.setRenderer(std::make_unique<UnknownRenderer>());
        EXPECT_EQ(configured.setUp(), c.expected) << c.body;
        // Failing at the techniques comes after the file was read well, so this checks that the
        // configuration already taken in is dropped again.
        EXPECT_EQ(configured.viewer.getConfig() != nullptr, c.expected == 0) << c.body;
        EXPECT_EQ(configured.viewer.getTechniques() != nullptr, c.expected == 0) << c.body;
        if (c.expected == 0 && !c.body.empty()) {
            EXPECT_NE(configured.viewer.getTechniques()->find("extra"), nullptr);
        }
    }
}

TEST(Viewer, MarkerProgramsAndTheDebugWireCubeLastAsLongAsTheConfiguration)
{
    ConfiguredViewer configured("");
    QxViewer& viewer = configured.viewer;
    ASSERT_EQ(configured.setUp(), 0);
    // The wire cube is reached through a free function, not through the viewer, so it is shared
    // state that set-up fills and unloading must clear. A cube left behind would hold on to
    // techniques of a configuration that is gone.
    ASSERT_NE(getDebugWireCube(), nullptr);
    EXPECT_EQ(getDebugWireCube()->getTechnique()->getTechnique(),
              viewer.getTechniques()->find("sceneUniformColorWithTransform"));

    QxEngine::QxSceneHost& host = viewer;
    QxMarkerPrograms* programs = host.getMarkerPrograms();
    ASSERT_NE(programs, nullptr);
    // Asked twice, the host returns the same object: the builders are made once per configuration
    // and then shared.
    EXPECT_EQ(host.getMarkerPrograms(), programs);
    QxRefPtr<QxRenderingTechniqueInstance> instance(
        viewer.getTechniques()->createInstance("sceneTexturedWithTransform"));
    const float size[2] = {1, 1};
    // Making the first textured marker also makes the quad that the programs keep, which is why
    // the quad is checked right after it.
    QxRefPtr<QxVisual> marker(programs->createTexturedBatch(size, nullptr, instance.get()));
    ASSERT_NE(programs->getQuadGeometry(), nullptr);

    // Unloading drops both; the marker keeps its quad, and the next request gets builders that have made
    // nothing yet.
    viewer.unloadConfiguration();
    EXPECT_EQ(getDebugWireCube(), nullptr);
    // The marker outlives the programs that built it. Its model holds references of its own, so
    // the geometry must still be there after the unload.
    EXPECT_NE(marker->getModel()->getRenderBatches()[0]->getGeometry(), nullptr);
    EXPECT_EQ(host.getMarkerPrograms()->getQuadGeometry(), nullptr);
    ASSERT_EQ(configured.setUp(), 0);
    EXPECT_NE(getDebugWireCube(), nullptr);
}

TEST(Viewer, ALoadedDatasetSetsTheSceneAndStartsTheLoadThreadsAtTheNextFrame)
{
    // The dataset sets every value that is checked below, each different from the defaults, so a
    // value that was not applied shows up. The second dataset serves the switch at the end.
    TestEngine engine("<dataset name='one' minNearDist='2' maxFarDist='5000' farToNearRatio='300'>"
                      "<backgroundClearColor color='0x336699ff'/><camera x='4' y='5' height='6' yaw='90'/>"
                      "<layer name='a' type='QxEmptyLayer'/></dataset>" +
                      datasetsXml({{"two", {"b"}}}));
    QxViewer& viewer = engine.viewer();
    RecordingListener listener;
    for (unsigned code = QxViewer::eDatasetLoading; code <= QxViewer::eDatasetSceneLoaded; ++code)
        viewer.addListener(code, &listener, false);

    ASSERT_EQ(viewer.loadDataset(0), 0);
    EXPECT_EQ(listener.mCodes, (std::vector<unsigned>{10, 11}));
    EXPECT_EQ(viewer.getMinimumNear(), 2.0f);
    EXPECT_EQ(viewer.getMaximumFar(), 5000.0f);
    EXPECT_EQ(viewer.getFarToNearRatio(), 300.0f);
    // The colour is read from its highest byte down: 0x33 is red, 51 / 255 = 0.2, and 0x99 is
    // blue, 153 / 255 = 0.6.
    EXPECT_NEAR(viewer.getRenderer()->getClearColor()[0], 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(viewer.getRenderer()->getClearColor()[2], 0x99 / 255.0f, 1e-6f);
    EXPECT_EQ(viewer.getCamera()->getPosition(), QxVec3f(4, 5, 6));
    expectNear(viewer.getCamera()->getDirection(), QxVec3f(1, 0, 0), "yaw 90");
    // No projection: no extent to give.
    EXPECT_EQ(viewer.getDatasetExtent(), nullptr);
    // loadDataset itself starts no load thread and does not call the scene ready. Both wait for
    // the queued task, so a caller must run a frame before relying on them.
    EXPECT_EQ(viewer.getLoadThreads()->getCount(), 0);
    EXPECT_FALSE(viewer.isDatasetSceneReady());

    viewer.runPendingTasks();
    viewer.endFrame();
    // The frame adds 14 and 15 for the scene. Notifications heard during loadDataset ended with
    // 11, before the load thread existed.
    EXPECT_EQ(listener.mCodes, (std::vector<unsigned>{10, 11, 14, 15}));
    EXPECT_EQ(viewer.getLoadThreads()->getCount(), 1);
    RecordingListener late;
    for (unsigned code : {14u, 15u})
        viewer.addListener(code, &late, true);
    EXPECT_EQ(late.mCodes, (std::vector<unsigned>{15}));

    // An index past the datasets changes nothing.
    EXPECT_EQ(viewer.loadDataset(2), QxViewer::eInvalidDatasetIndex);
    EXPECT_EQ(viewer.getConfig()->getSelectedDatasetIndex(), 0);
    EXPECT_EQ(viewer.getLoadThreads()->getCount(), 1);

    // The next dataset stops the threads with the old one; its scene task is cancelled when it is
    // unloaded before a frame ran it.
    listener.mCodes.clear();
    ASSERT_EQ(viewer.loadDataset(1), 0);
    EXPECT_EQ(viewer.getLoadThreads()->getCount(), 0);
    viewer.unloadDataset();
    // Runs whatever is still queued, to show that the cancelled scene task does not start threads
    // for a dataset that is gone.
    viewer.runPendingTasks();
    viewer.endFrame();
    // 12 and 13 are dataset 0 leaving inside loadDataset(1), 10 and 11 dataset 1 arriving, and 12
    // and 13 the explicit unload. The missing 14 and 15 prove that the scene task did not run.
    EXPECT_EQ(listener.mCodes, (std::vector<unsigned>{12, 13, 10, 11, 12, 13}));
    EXPECT_EQ(viewer.getLoadThreads()->getCount(), 0);
    EXPECT_FALSE(viewer.isDatasetSceneReady());
    for (unsigned code = QxViewer::eDatasetLoading; code <= QxViewer::eDatasetSceneLoaded; ++code)
        viewer.removeListener(code, &listener);
    viewer.removeListener(14, &late);
    viewer.removeListener(15, &late);
}

namespace {

// Counts what the frame asks of the renderer.
class CountingRenderer : public QxNullRenderer
{
public:
    CountingRenderer() : QxNullRenderer(nullptr) {}
    // Counts and then passes the call on, so the frame runs as with the plain null renderer.
    void startFrame(QxRenderCamera* camera) override
    {
        ++mStarts;
        QxNullRenderer::startFrame(camera);
    }
    void endFrame() override
    {
        ++mEnds;
        QxNullRenderer::endFrame();
    }
    int mStarts = 0;
    int mEnds = 0;
};

} // namespace

TEST(Viewer, FramesClipToWhatIsVisibleAndAnnounceOneRedrawPerUpdate)
{
    ConfiguredViewer configured("");
    QxViewer& viewer = configured.viewer;
    auto owned = std::make_unique<CountingRenderer>();
    // The reference is taken before the pointer is moved into the viewer. It stays good as long as
    // the viewer keeps this renderer, so no other may be set later in the test.
    CountingRenderer& renderer = *owned;
    viewer.setRenderer(std::move(owned));
    viewer.updateProjection(400, 300);
    ASSERT_EQ(configured.setUp(), 0);

    // Nothing to end yet: the renderer is left alone.
    viewer.endFrame();
    EXPECT_EQ(renderer.mEnds, 0);

    // Requests during the update are told once, at its end.
    RecordingListener redraws;
    RecordingListener updates;
    updates.mOnNotify = [](unsigned, QxEngine::QxSceneHost* sender) {
        sender->requestRedraw(true);
        sender->requestRedraw(true);
    };
    viewer.addListener(QxViewer::eRedrawRequested, &redraws, false);
    viewer.addListener(QxViewer::eUpdateBegin, &updates, false);
    viewer.update();
    // Two requests were made inside the update, and one notification came out.
    EXPECT_EQ(redraws.mCodes.size(), 1u);
    // Taken off here so that the later update does not ask for a redraw through it.
    viewer.removeListener(QxViewer::eUpdateBegin, &updates);

    // Nothing visible: the nearest plane allowed and the largest range from it.
    const QxCamera2::Frustum& frustum = viewer.getCamera()->getFrustum();
    EXPECT_FLOAT_EQ(frustum[QxCamera2::eNear], 0.5f);
    // The far plane is 0.5 * 100000 = 50000: with nothing to fit, it is the ratio that sets the
    // range.
    EXPECT_FLOAT_EQ(frustum[QxCamera2::eFar], 50000.0f);

    // The tasks of construction and set-up: loading is not finished, and the root's bound is not asked.
    int counts[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(viewer.getLoadingStatus(counts[0], counts[1], counts[2], counts[3]));
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{3, 0, 0, 0}));
    viewer.runPendingTasks();
    viewer.draw();
    viewer.endFrame();
    // Exactly one start and one end: the early endFrame above was not counted, and drawing once
    // made one pair.
    EXPECT_EQ(renderer.mStarts, 1);
    EXPECT_EQ(renderer.mEnds, 1);
    // The set-up's overlay task attached the text overlay after the update; the next update pass brings the
    // root's bound up to date: nothing is left to load.
    viewer.update();
    EXPECT_TRUE(viewer.getLoadingStatus(counts[0], counts[1], counts[2], counts[3]));
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{0, 0, 0, 0}));
    viewer.removeListener(QxViewer::eRedrawRequested, &redraws);
}

namespace {

// Counts eRedrawRequested, heard on any thread.
class CountingListener : public QxEngine::QxIViewerListener
{
public:
    void notify(unsigned, QxEngine::QxSceneHost*) override { mCount.fetch_add(1); }
    // Atomic because the notification may come from the requesting thread or from the update,
    // while the test's thread reads it.
    std::atomic<unsigned> mCount{0};
};

// Runs an action on each notification it hears.
class ActionListener : public QxEngine::QxIViewerListener
{
public:
    explicit ActionListener(std::function<void()> action) : mAction(std::move(action)) {}
    // The action runs on the thread that sends the notification, so what it touches must suit that
    // thread.
    void notify(unsigned, QxEngine::QxSceneHost*) override { mAction(); }

private:
    std::function<void()> mAction;
};

} // namespace

// A request from another thread that meets the end of an update, where the held notifications are let go,
// must still be told: by the update's end or by the request itself. Each round, the other thread asks for
// a redraw at a slightly different moment after the update's end was announced; once both are done, the
// listeners must have heard of a redraw since the request was made. Nothing else asks for one: each round
// draws first, which takes back the redraw asked for before.
TEST(RedrawFromAnyThread, ARequestMeetingTheEndOfAnUpdateIsNeverLost)
{
    QxViewer viewer;
    // Clears the task queued by construction, which might otherwise ask for a redraw of its own
    // and hide a lost one.
    viewer.runPendingTasks();
    viewer.endFrame();
    CountingListener redraws;
    // A plain int is enough: the loop below changes it and the listener reads it inside update,
    // both on this thread. The other thread learns the round through the atomic alone.
    int round = 0;
    // The round whose update announced its end.
    std::atomic<int> ended{0};
    ActionListener updateEnd([&] { ended.store(round); });
    viewer.addListener(QxViewer::eRedrawRequested, &redraws, false);
    viewer.addListener(QxViewer::eUpdateEnd, &updateEnd, false);

    const int rounds = 1000000;
    std::atomic<int> served{0};
    std::atomic<unsigned> heardBefore{0};
    std::atomic<bool> stop{false};
    std::thread requester([&] {
        for (int mine = 1; mine <= rounds; ++mine) {
            // Spinning, not yielding: the request must follow the announcement closely.
            while (ended.load() < mine)
                if (stop.load())
                    return;
            // Waits between 0 and 199 turns depending on the round, so that the request sweeps
            // across the moment the update lets go of its held notifications. The variable is
            // volatile to keep the compiler from removing the loop.
            [[maybe_unused]] volatile int delay = 0;
            for (int spin = 0; spin < mine % 200; ++spin)
                delay = spin;
            // Must be stored before the request. Taken afterwards, it could already include the
            // notification and report a loss that did not happen.
            heardBefore.store(redraws.mCount.load());
            viewer.requestRedraw(true);
            // Stored last, as a sign that the request has returned. The main thread waits for it
            // before it compares the counts.
            served.store(mine);
        }
    });

    int lost = 0;
    int firstLost = 0;
    // The race is narrow: it takes many rounds to meet, as many as fit in a bounded time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each round draws before it updates. The draw takes back the earlier request; otherwise the
    // next one would meet a redraw already pending, and a missing notification would mean nothing.
    for (round = 1; round <= rounds && std::chrono::steady_clock::now() < deadline; ++round) {
        viewer.draw();
        viewer.endFrame();
        viewer.update();
        while (served.load() < round)
            std::this_thread::yield();
        // A count no higher than before the request means that nobody was told. The increment is
        // evaluated only in that case, and its old value of 0 marks the first loss, so firstLost
        // keeps the earliest round.
        if (redraws.mCount.load() <= heardBefore.load() && lost++ == 0)
            firstLost = round;
    }
    // When the time runs out first, the other thread is still spinning for a round that will not
    // come. Without this flag the join would wait for ever.
    stop.store(true);
    requester.join();
    EXPECT_EQ(lost, 0) << "first lost in round " << firstLost;
    // Comes after the join, when no other thread can still be notifying the two local listeners.
    viewer.removeListener(QxViewer::eRedrawRequested, &redraws);
    viewer.removeListener(QxViewer::eUpdateEnd, &updateEnd);
}

// The frame belongs to the main thread; a load thread that calls into it fails the thread assertion.
TEST(ViewerDeathTest, AFrameCallOnALoadThreadFailsTheThreadAssertion)
{
#ifdef NDEBUG
    GTEST_SKIP() << "The thread assertion exists in debug builds only";
#else
    // In this style the child process runs the test binary anew up to the death statement instead
    // of carrying on from a fork, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QxViewer viewer;
    EXPECT_DEATH(
        {
            std::thread load([&] {
                // The role belongs to the thread that calls this. Without the mark the update
                // would not be recognised as coming from a load thread, and the expected message
                // would not appear.
                QxThreadRole::markLoadThread();
                viewer.update();
            });
            load.join();
        },
        "main-thread-only call made on a load thread");
#endif
}
