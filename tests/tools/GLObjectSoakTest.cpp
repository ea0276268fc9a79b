// The sample venue run for a long time in a real engine view on Mesa, the way a host runs it: datasets
// loaded and unloaded, configurations reloaded, the camera orbiting so that tiles page in and out on the
// load threads. Every GL object the back end makes must be deleted again once what it drew is gone, and the
// process must stop growing once it has warmed up. The cycles and frames are few by default (`make test`);
// QX_SOAK_CYCLES and QX_SOAK_FRAMES ask for more (`make soak`: 300 and 20,000, optimised).
//
// Process memory: the resident set (/proc/self/statm) in plain builds. Under a sanitizer the resident set
// also holds the freed blocks AddressSanitizer keeps in quarantine (up to 256 MiB) and grows with them, so
// there the sanitizer allocator's bytes in use stand for it (what the driver maps itself is then watched
// through the GL object counts only). Memory is read after a warm-up of a tenth of the run (at least one
// cycle or turn): the first configurations still grow the driver's and the allocator's pools, by less each
// time (about 0.7 MiB, then 0.5, 0.3, ... on llvmpipe; 3 MiB in all after 40). The tolerances are far below
// what one lost GL object per tile or per technique adds up to over the long form.

#include "support/EglDevice.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "camera/QxCamera2.h"
#include "map/QxIDatabase.h"
#include "platform/drawing/GLESContext.h"
#include "platform/runtime/DisplayLink.h"
#include "renderer/QxRenderer.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <unistd.h>

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

const std::string kConfig = std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml";

int fromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

const int kCycles = fromEnvironment("QX_SOAK_CYCLES", 4);
const int kFrames = fromEnvironment("QX_SOAK_FRAMES", 720);
// Frames of one turn round the venue.
constexpr int kTurn = 180;

// Growth allowed after the warm-up, in KiB.
constexpr long long kDatasetTolerance = 1024;
constexpr long long kConfigurationTolerance = 4096;
constexpr long long kOrbitTolerance = 1024;

// The GL objects alive in the driver, per kind (buffers, textures, shaders, programs).
struct LiveObjects
{
    std::array<long long, QxOGLES2Renderer::eGLObjectKindCount> mCounts{};

    static LiveObjects now()
    {
        LiveObjects live;
        for (int kind = 0; kind < QxOGLES2Renderer::eGLObjectKindCount; ++kind)
            live.mCounts[size_t(kind)] =
                QxOGLES2Renderer::getObjectCounts(QxOGLES2Renderer::GLObjectKind(kind)).getLive();
        return live;
    }
    bool operator==(const LiveObjects&) const = default;
};

void PrintTo(const LiveObjects& live, std::ostream* out)
{
    *out << "buffers " << live.mCounts[0] << ", textures " << live.mCounts[1] << ", shaders " << live.mCounts[2]
         << ", programs " << live.mCounts[3];
}

// The process's memory in KiB, as the header says.
long long processKiB()
{
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long long>(__sanitizer_get_current_allocated_bytes() / 1024);
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// Cycles of a run: the live GL objects after each must be the level, the first cycle that differs is kept
// (the run goes on, so that the memory figures are those of the whole run); memory is read once the warm-up
// cycles are done and at the end.
class Cycles
{
public:
    Cycles(const char* what, int cycles) : mWhat(what), mCycles(cycles), mWarmUp(std::max(1, cycles / 10)) {}

    void cycleDone(int cycle, const LiveObjects& level)
    {
        const LiveObjects live = LiveObjects::now();
        if (!mDiffers && live != level) {
            mDiffers = true;
            mFirstDifference = "cycle " + std::to_string(cycle) + ": " + testing::PrintToString(live) +
                               " instead of " + testing::PrintToString(level);
        }
        if (cycle + 1 == mWarmUp)
            mWarm = processKiB();
    }

    // The memory growth after the warm-up; the figures are printed for the record.
    long long finish() const
    {
        const long long growth = processKiB() - mWarm;
        std::printf("%s: %d cycles, %lld KiB of %s growth after %d warm-up cycles (%.1f KiB a cycle)\n", mWhat,
                    mCycles, growth, __sanitizer_get_current_allocated_bytes ? "heap" : "resident", mWarmUp,
                    double(growth) / std::max(1, mCycles - mWarmUp));
        return growth;
    }
    bool differs() const { return mDiffers; }
    const std::string& firstDifference() const { return mFirstDifference; }

private:
    const char* mWhat;
    int mCycles;
    int mWarmUp;
    long long mWarm = 0;
    bool mDiffers = false;
    std::string mFirstDifference;
};

class GLObjectSoak : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        mView = std::make_unique<QxEAGLView>(platform::Rect{{0, 0}, {160, 120}});
        ASSERT_NE(mView->getContext(), nullptr);
        mView->startAnimation();
        ASSERT_NE(mView->getApplication(), nullptr);
        ASSERT_EQ(viewer().getRenderer()->getType(), QxRenderer::eTypeOpenGLES2);
        frame();
    }

    QxEngine::QxViewer& viewer() { return *mView->getEngineContext()->getViewer(); }
    QxEngine::QxIEngine& engine() { return *mView->getApplication()->getEngine(); }
    QxEngine::QxIDatabase& database() { return *engine().getDatabase(); }

    // One tick of the view's frame loop, asked for as a host's redraw request asks.
    static void frame(QxEAGLView& view)
    {
        view.requestRendering();
        view.getDisplayLink()->tick();
    }
    void frame() { frame(*mView); }

    // Frames until everything in view is loaded and drawn: loading is over once a few frames in a row, whose
    // update passes queue the loads of what has come into range, leave nothing to load. False after the time
    // limit.
    static bool settle(QxEAGLView& view)
    {
        QxEngine::QxViewer& viewer = *view.getEngineContext()->getViewer();
        QxEngine::QxIEngine& engine = *view.getApplication()->getEngine();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int calm = 0;
        while (calm < 3) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the sample venue did not finish loading";
                return false;
            }
            frame(view);
            int pending = 0, queued = 0, loaded = 0, busy = 0;
            const bool done = viewer.isDatasetSceneReady() && engine.isLoaded(pending, queued, loaded, busy);
            calm = done ? calm + 1 : 0;
            if (pending == 0 && loaded == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool settle() { return settle(*mView); }

    bool loadConfiguration()
    {
        if (database().loadConfiguration(kConfig, 0, ""))
            return true;
        ADD_FAILURE() << kConfig << ": " << engine().getErrorString(engine().getLastError());
        return false;
    }

    bool loadDataset()
    {
        if (database().selectDataset(0u))
            return settle();
        ADD_FAILURE() << "the dataset does not load: " << engine().getErrorString(engine().getLastError());
        return false;
    }

    // Looking straight down, north up, from above (x, y).
    void lookDown(float x, float y, float height)
    {
        QxCamera2& camera = *viewer().getCamera();
        camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
        camera.setPosition(QxVec3f(x, y, height));
        camera.setChanged(true);
    }

    // One turn round the venue, 20 m up, low enough for the finest tiles to page in under the camera and out
    // behind it while the load threads run freely beside the frames; then high above, where only each floor's
    // whole-venue tile is in range, until paging has settled.
    bool turn()
    {
        for (int i = 0; i < kTurn; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / kTurn;
            lookDown(30.0f * float(std::cos(angle)), 30.0f * float(std::sin(angle)), 20.0f);
            frame();
        }
        lookDown(0.0f, 0.0f, 400.0f);
        return settle();
    }

    std::unique_ptr<QxEAGLView> mView;
};

} // namespace

TEST_F(GLObjectSoak, DatasetsLoadedAndUnloadedLeaveNoGLObjectsOrMemoryBehind)
{
    ASSERT_TRUE(loadConfiguration());
    // The first load realises what the configuration keeps for every dataset (its techniques' programs, its
    // textures): the level that each cycle comes back to.
    ASSERT_TRUE(loadDataset());
    viewer().unloadDataset();
    frame();
    const LiveObjects level = LiveObjects::now();
    Cycles run("dataset cycles", kCycles);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_TRUE(loadDataset());
        ASSERT_GT(LiveObjects::now().mCounts[0], level.mCounts[0]) << "the dataset drew nothing";
        viewer().unloadDataset();
        // The frame that deletes what the unloading released.
        frame();
        run.cycleDone(cycle, level);
    }
    EXPECT_FALSE(run.differs()) << run.firstDifference();
    EXPECT_LE(run.finish(), kDatasetTolerance);
}

TEST_F(GLObjectSoak, ConfigurationsReloadedLeaveNoGLObjectsOrMemoryBehind)
{
    // Without a configuration the view holds no GL object of the engine's.
    const LiveObjects level = LiveObjects::now();
    Cycles run("configuration cycles", kCycles);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_TRUE(loadConfiguration());
        ASSERT_TRUE(loadDataset());
        database().unloadConfiguration();
        frame();
        run.cycleDone(cycle, level);
    }
    EXPECT_FALSE(run.differs()) << run.firstDifference();
    EXPECT_LE(run.finish(), kConfigurationTolerance);
}

TEST_F(GLObjectSoak, AnOrbitPagingTilesInAndOutLeavesNoGLObjectsOrMemoryBehind)
{
    ASSERT_TRUE(loadConfiguration());
    ASSERT_TRUE(loadDataset());
    // A first turn draws every technique and library texture met on the way once. Label texts are rendered
    // on the load threads: what the first turn queued is ready only by the second, which draws (and so
    // realises) it.
    ASSERT_TRUE(turn());
    ASSERT_TRUE(turn());
    const LiveObjects level = LiveObjects::now();
    const QxOGLES2Renderer::GLObjectCounts buffers =
        QxOGLES2Renderer::getObjectCounts(QxOGLES2Renderer::eGLBuffer);
    const int turns = std::max(1, (kFrames + kTurn - 1) / kTurn);
    Cycles run("orbit turns", turns);
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < turns; ++i) {
        ASSERT_TRUE(turn());
        run.cycleDone(i, level);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long long paged =
        QxOGLES2Renderer::getObjectCounts(QxOGLES2Renderer::eGLBuffer).mDeleted - buffers.mDeleted;
    std::printf("orbit: %d frames of turns in %.1f s, %lld GL buffers paged out and deleted\n", turns * kTurn,
                seconds, paged);
    EXPECT_GT(paged, 10 * turns) << "the turns paged hardly any tile out";
    EXPECT_FALSE(run.differs()) << run.firstDifference();
    EXPECT_LE(run.finish(), kOrbitTolerance);
}

TEST_F(GLObjectSoak, AViewDestroyedInTheHostsContextLeavesNoGLObjectInIt)
{
    // The host's context outlives the view that draws with it.
    const LiveObjects before = LiveObjects::now();
    std::shared_ptr<platform::GLESContext> context = platform::GLESContext::create();
    ASSERT_TRUE(context);
    for (int i = 0; i < 2; ++i) {
        auto view =
            std::make_unique<QxEAGLView>(platform::Rect{{0, 0}, {160, 120}}, QxEAGLView::mscColorFormatRGBA8,
                                         QxEAGLView::mscDepthComponent24, false, context);
        view->startAnimation();
        ASSERT_NE(view->getApplication(), nullptr);
        QxEngine::QxIDatabase& database = *view->getApplication()->getEngine()->getDatabase();
        ASSERT_TRUE(database.loadConfiguration(kConfig, 0, ""));
        ASSERT_TRUE(database.selectDataset(0u));
        ASSERT_TRUE(settle(*view));
        ASSERT_GT(LiveObjects::now().mCounts[0], before.mCounts[0] + 2) << "the view drew nothing";
        view.reset();
        EXPECT_EQ(LiveObjects::now(), before) << "view " << i;
    }
}
