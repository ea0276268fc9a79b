// The office venue's bundle (tests/data/venue), as the builder writes it, run by the engine the way a host runs
// it: an application of the no-display renderer, frames of update then render, the configuration and the dataset
// taken into use through the viewer. What the viewer announces is recorded and compared, phase by phase,
// with the order its life goes through; the loaded scene must hold the floors the description gives.

#include "QxVenueBundleWriter.h"
#include "QxVenueDatabaseWriter.h"
#include "QxVenueDescription.h"
#include "support/TempDir.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "bounds/QxBoundingBox.h"
#include "hosts/QxIViewerListener.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "renderbins/QxDrawList.h"
#include "renderer/QxRenderer.h"
#include "scene/QxNode.h"
#include "threads/QxMutex.h"
#include "threads/QxScopedLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using QxEngine::QxViewer;

namespace {

// Every notification of the viewer, in the order heard. Redraw requests may come from load threads.
class Recorder : public QxEngine::QxIViewerListener
{
public:
    void notify(unsigned code, QxEngine::QxSceneHost*) override
    {
        QxScopedLock lock(&mMutex);
        mCodes.push_back(code);
    }
    // The codes heard since the last call.
    std::vector<unsigned> take()
    {
        QxScopedLock lock(&mMutex);
        std::vector<unsigned> codes;
        codes.swap(mCodes);
        return codes;
    }

private:
    QxMutex mMutex;
    std::vector<unsigned> mCodes;
};

using Codes = std::vector<unsigned>;

Codes withoutRedraws(const Codes& codes)
{
    Codes out;
    for (unsigned code : codes)
        if (code != QxViewer::eRedrawRequested)
            out.push_back(code);
    return out;
}

// The child of the scene root that a drawn visual hangs under: its layer's node.
const QxSpatial* layerNodeOf(const QxSpatial* visual, const QxNode* root)
{
    while (visual && visual->getParent() != root)
        visual = visual->getParent();
    return visual;
}

class SampleBundleHeadless : public ::testing::Test
{
protected:
    SampleBundleHeadless()
    {
        std::string error;
        EXPECT_TRUE(mVenue.load(QX_OFFICE_VENUE, error)) << error;
        EXPECT_TRUE(QxVenueBundleWriter::write(mVenue, mDir.file("bundle"), error)) << error;
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        mApplication->getEngineContext()->resize(400, 400);
        for (unsigned code = 0; code < QxViewer::eNotificationCount; ++code)
            viewer().addListener(code, &mRecorder, false);
    }

    QxViewer& viewer() { return *mApplication->getEngineContext()->getViewer(); }
    int setUp() { return viewer().setupFromConfiguration(mDir.file("bundle/qx_config.xml"), 0, ""); }
    // One tick of the host's frame loop.
    void tick()
    {
        mApplication->update();
        mApplication->render();
    }
    // Ticks until the engine reports loading finished (false when it does not within the time limit).
    // Meanwhile each tick announces its update and, when it draws, the draw, and nothing else.
    bool tickUntilLoaded()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int counts[4] = {};
        while (std::chrono::steady_clock::now() < deadline) {
            tick();
            const Codes codes = withoutRedraws(mRecorder.take());
            if (codes != Codes{0, 1} && codes != Codes{0, 1, 2, 3}) {
                ADD_FAILURE() << "a loading tick announced " << testing::PrintToString(codes);
                return false;
            }
            if (mApplication->getEngineImpl()->isLoaded(counts[0], counts[1], counts[2], counts[3]))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "still loading: " << testing::PrintToString(std::vector<int>(counts, counts + 4));
        return false;
    }
    // Every floor's layer is bounded by what it loaded, its outline at its elevation (the rooms lie a few
    // centimetres above the slab), and the start camera's frame draws some of each floor.
    void expectTheFloors()
    {
        const QxNode* root = viewer().getSceneRoot();
        const std::vector<const QxVenueDescription::Floor*> floors = mVenue.getFloors();
        // The floors' layers in their order, and the text overlay among them (the office has no logo).
        std::vector<const QxSpatial*> layers;
        const QxSpatial* textOverlay = nullptr;
        for (unsigned i = 0; i < root->getNumChildren(); ++i)
            (root->getChild(int(i))->getName() == "textOverlay" ? textOverlay : layers.emplace_back()) =
                root->getChild(int(i));
        EXPECT_TRUE(textOverlay);
        ASSERT_EQ(layers.size(), floors.size());
        for (size_t i = 0; i < floors.size(); ++i) {
            const QxVenueDescription::Floor& floor = *floors[i];
            const QxSpatial* layer = layers[i];
            ASSERT_NE(layer->getWorldBound(), nullptr) << floor.mId;
            ASSERT_TRUE(layer->getWorldBound()->isValid()) << floor.mId;
            QxBoundingBox box;
            layer->getWorldBound()->expandBox(box);
            const QxVec3f low = box.getMin(), high = box.getMax();
            const QxVenueDescription::Rect& outline = floor.mOutline;
            EXPECT_NEAR(low[0], outline.mMinX, 0.01) << floor.mId;
            EXPECT_NEAR(low[1], outline.mMinY, 0.01) << floor.mId;
            EXPECT_NEAR(high[0], outline.mMaxX, 0.01) << floor.mId;
            EXPECT_NEAR(high[1], outline.mMaxY, 0.01) << floor.mId;
            EXPECT_NEAR(low[2], floor.mElevation, 0.01) << floor.mId;
            // The map's names and icons, from the bundle's database, stand on the floor within a storey.
            EXPECT_GE(high[2], floor.mElevation) << floor.mId;
            EXPECT_LE(high[2], floor.mElevation + QxVenueDatabaseWriter::mscStoreyHeight) << floor.mId;
        }
        std::set<const QxSpatial*> drawnLayers;
        for (const QxRefPtr<QxRenderNode>& visual : viewer().getRenderQueue().getVisuals())
            drawnLayers.insert(layerNodeOf(QxSpatial::fromRenderNode(visual.get()), root));
        drawnLayers.erase(textOverlay);
        EXPECT_EQ(drawnLayers.size(), floors.size());
    }

    QxVenueDescription mVenue;
    TempDir mDir;
    Recorder mRecorder;
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
};

} // namespace

TEST_F(SampleBundleHeadless, TheViewerAnnouncesItsLifeInOrderAndLoadsEveryFloor)
{
    ASSERT_EQ(viewer().getRenderer()->getType(), QxViewer::eRendererNoHead);
    // Set-up: the (absent) configuration unloaded first, then loading and loaded.
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(mRecorder.take(), (Codes{6, 7, 4, 5}));
    // The first frame: the update asks for a frame, the pending tasks attach the overlays, then the draw.
    tick();
    EXPECT_EQ(mRecorder.take(), (Codes{0, 1, 16, 8, 9, 2, 3}));

    // The current manipulator takes the dataset's settings at 11 and may ask for a frame with them.
    ASSERT_EQ(viewer().loadDataset(0), 0);
    EXPECT_EQ(withoutRedraws(mRecorder.take()), (Codes{10, 11}));
    EXPECT_FALSE(viewer().isDatasetSceneReady());
    // The next frame sets the dataset's scene up and starts the load threads, whose redraw requests may
    // come at any time from now on.
    tick();
    EXPECT_EQ(withoutRedraws(mRecorder.take()), (Codes{0, 1, 14, 15, 2, 3}));
    EXPECT_GT(viewer().getLoadThreads()->getCount(), 0);
    ASSERT_TRUE(tickUntilLoaded());
    expectTheFloors();

    // The dataset again: unloaded before it loads, and its floors come back.
    ASSERT_EQ(viewer().loadDataset(0), 0);
    EXPECT_EQ(withoutRedraws(mRecorder.take()), (Codes{12, 13, 10, 11}));
    tick();
    EXPECT_EQ(withoutRedraws(mRecorder.take()), (Codes{0, 1, 14, 15, 2, 3}));
    ASSERT_TRUE(tickUntilLoaded());
    expectTheFloors();

    // The configuration again: the dataset and the configuration unloaded first.
    ASSERT_EQ(setUp(), 0);
    EXPECT_EQ(withoutRedraws(mRecorder.take()), (Codes{12, 13, 6, 7, 4, 5}));
    EXPECT_EQ(viewer().getSceneRoot()->getNumChildren(), 0u);
    tick();
    EXPECT_EQ(mRecorder.take(), (Codes{0, 1, 16, 8, 9, 2, 3}));

    // Destroyed while the load threads page the dataset in: the listener hears the unloading.
    ASSERT_EQ(viewer().loadDataset(0), 0);
    tick();
    mRecorder.take();
    mApplication.reset();
    EXPECT_EQ(withoutRedraws(mRecorder.take()), (Codes{12, 13, 6, 7}));
}
