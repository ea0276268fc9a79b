// The map loader on the real engine (OpenGL ES 2, headless) with the sample bundle, driven signal by signal
// under a virtual clock: its loading failures, the map-loaded signal, the dataset selected with every layer
// hidden, when a drawn frame counts as the map loaded, the field of view set once, the camera reported
// after each frame (a level camera included) and the tear-down.
#include "support/EglDevice.h"
#include "support/TempDir.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxIEngine.h"
#include "application/QxIEnginePostDrawCallback.h"
#include "application/QxViewer.h"
#include "application/loading/QxPendingTask.h"
#include "camera/ZQRCameraContext.h"
#include "framework/ZQRMapView.h"
#include "map/QxIDatabase.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxLayerManager.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRFrameDrawnSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/loading/ZQRSurfaceChangedSignal.h"
#include "view/QxEAGLView.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::RunLoop;

namespace {

const char* const mscHeardSignals[] = {"MapLoaded", "Error", "DatasetSelected", "SurfaceStable", "FrameDrawn"};

// What the loader posted with the map view as sender, in order: short names, error texts, the last map-loaded
// and frame-drawn signals.
struct Heard
{
    std::vector<std::string> mNames;
    std::vector<std::string> mErrors;
    std::shared_ptr<const ZQRMapLoadedSignal> mMapLoaded;
    std::shared_ptr<const ZQRFrameDrawnSignal> mFrame;

    std::vector<std::string> take()
    {
        std::vector<std::string> names;
        names.swap(mNames);
        return names;
    }
};

// A no-op task left waiting for the main thread: the engine counts it as loading work until the next frame
// runs it.
class IdleTask : public QxPendingTask
{
public:
    void run() override {}
};

// Registered before the loader's callbacks, so it runs first after each frame: while `mBusy` it leaves
// a task pending, and the loader's check that follows finds loading unfinished.
class BusyMaker : public QxEngine::QxIEnginePostDrawCallback
{
public:
    void postDraw(QxEngine::QxIEngineContext* context) override
    {
        ++mFrames;
        if (mBusy && context && context->getViewer())
            context->getViewer()->postTask(::QxRefPtr<QxPendingTask>(new IdleTask));
    }
    bool mBusy = false;
    int mFrames = 0;
};

class MapLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunLoop::main().runUntilIdle();
        for (const char* name : mscHeardSignals)
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, &mView, [this](const platform::Notification& notification) {
                    std::shared_ptr<const ZQRSignal> signal = ZQRSignal::getSignal(notification.mUserInfo);
                    mHeard.mNames.push_back(notification.mName);
                    if (auto error = std::dynamic_pointer_cast<const ZQRErrorSignal>(signal))
                        mHeard.mErrors.push_back(error->getMessage());
                    if (auto loaded = std::dynamic_pointer_cast<const ZQRMapLoadedSignal>(signal))
                        mHeard.mMapLoaded = loaded;
                    if (auto frame = std::dynamic_pointer_cast<const ZQRFrameDrawnSignal>(signal))
                        mHeard.mFrame = frame;
                });
        mLoader = std::dynamic_pointer_cast<ZQRMapLoader>(ZQRStateMachine::createComponentWithMapView(
            &mView,
            {{"class", "ZQRMapLoader"},
             {"handles", {{{"signal", "BundleReady"}}, {{"signal", "State"}}, {{"signal", "SurfaceChanged"}}}}}));
        ASSERT_TRUE(mLoader);
    }
    void TearDown() override
    {
        mHeard = Heard();
        mLoader.reset();
        RunLoop::main().runUntilIdle();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }

    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &mView);
        RunLoop::main().runUntilIdle();
    }
    void bundleReady(const std::string& folder)
    {
        post(std::make_shared<ZQRBundleReadySignal>(std::make_shared<ZQRBundleManifest>(folder, 7), nullptr,
                                                    "sample"));
    }
    void enter(int64_t oldState, int64_t newState) { post(std::make_shared<ZQRStateSignal>(oldState, newState)); }

    QxEngine::QxIEngine& engine() { return *mLoader->getEngine(); }
    // One drawn frame, then the main loop until it is idle.
    void drawFrame()
    {
        ZQREAGLView& view = *mLoader->getMQxEAGLView();
        view.requestRedraw(false);
        view.requestRendering();
        view.getDisplayLink()->tick();
        RunLoop::main().runUntilIdle();
    }
    // Loads the sample bundle's configuration and selects its dataset, with `busy` (when given) registered
    // before the loader's callbacks.
    void loadAndSelect(const QxEngine::QxRefPtr<BusyMaker>& busy)
    {
        bundleReady(QX_SAMPLE_BUNDLE_DIR);
        enter(0, 1);
        ASSERT_EQ(mHeard.take(), std::vector<std::string>{"MapLoaded"})
            << ::testing::PrintToString(mHeard.mErrors);
        if (busy)
            engine().addPostDrawCallback(QxEngine::QxRefPtr<QxEngine::QxIEnginePostDrawCallback>(busy));
        enter(3, 4);
        ASSERT_TRUE(mHeard.mErrors.empty()) << mHeard.mErrors[0];
    }

    platform::VirtualClock mClock;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    std::shared_ptr<ZQRMapLoader> mLoader;
    Heard mHeard;
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A copy of the sample bundle whose qx_config.xml is `edit` applied to the sample's.
std::string copySample(const TempDir& dir, const std::function<std::string(std::string)>& edit)
{
    const std::filesystem::path target = dir.file("bundle");
    std::filesystem::copy(QX_SAMPLE_BUNDLE_DIR, target, std::filesystem::copy_options::recursive);
    std::ifstream in(target / "qx_config.xml");
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::ofstream(target / "qx_config.xml", std::ios::trunc) << edit(config);
    return target.string();
}

} // namespace

TEST_F(MapLoaderTest, ABundleWithoutAConfigurationIsAnErrorAndStartsNoEngine)
{
    // No bundle-ready signal at all, then a bundle without qx_config.xml.
    enter(0, 1);
    TempDir empty;
    empty.write("descriptor.json", "{}");
    bundleReady(empty.file(""));
    enter(0, 1);
    EXPECT_EQ(mHeard.take(), (std::vector<std::string>{"Error", "Error"}));
    EXPECT_EQ(mHeard.mErrors,
              (std::vector<std::string>{ZQRMapLoader::mscNoMapViewError, ZQRMapLoader::mscNoMapViewError}));
    EXPECT_EQ(mLoader->getMQxApplication(), nullptr);
    EXPECT_EQ(mLoader->getMQxEAGLView()->getApplication(), nullptr);
    // Without an engine, selecting the dataset has nothing to work on and is ignored.
    enter(3, 4);
    EXPECT_TRUE(mHeard.take().empty());
    EXPECT_EQ(mLoader->getMMapIsLoadedCallback(), nullptr);
    EXPECT_EQ(mLoader->getMQxEAGLView()->getFrame().size, (platform::Size{1, 1}));
}

// An engine view that cannot start (no OpenGL ES context: made here by a level below OpenGL ES 2's) gives
// no engine; the load is an error at once rather than a load map state that never ends.
TEST_F(MapLoaderTest, AnEngineViewThatGivesNoEngineIsAnError)
{
    const int level = QxEAGLView::getDefaultOglesLevel();
    QxEAGLView::setDefaultOglesLevel(-1);
    TearDown();
    SetUp();
    QxEAGLView::setDefaultOglesLevel(level);
    ASSERT_EQ(mLoader->getMQxEAGLView()->getContext(), nullptr);

    bundleReady(QX_SAMPLE_BUNDLE_DIR);
    enter(0, 1);
    EXPECT_EQ(mHeard.take(), std::vector<std::string>{"Error"});
    EXPECT_EQ(mHeard.mErrors, std::vector<std::string>{ZQRMapLoader::mscEngineStartError});
    EXPECT_EQ(mLoader->getEngine(), nullptr);
    enter(3, 4);
    EXPECT_TRUE(mHeard.take().empty());
}

TEST_F(MapLoaderTest, AConfigurationOrDatasetTheEngineRefusesIsAnErrorWithTheEnginesText)
{
    REQUIRE_EGL_DEVICE();
    struct Case
    {
        const char* mBehaviour;
        std::function<std::string(std::string)> mEdit;
        int64_t mFailingState;
        // The text up to the engine's own, which follows and is not empty.
        std::string mErrorStart;
    };
    const Case cases[] = {
        {"a configuration that is no XML", [](std::string) { return std::string("<qxconfig"); }, 1,
         "ERROR: Failed to load qx config at path: <bundle>/qx_config.xml with error:"},
        {"a dataset whose layers have no archives",
         [](std::string config) { return replaceAll(config, "archive=\"", "archive=\"none-"); }, 4,
         "ERROR: Failed to select dataset with error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mBehaviour);
        TearDown();
        SetUp();
        TempDir dir;
        const std::string bundle = copySample(dir, c.mEdit);
        bundleReady(bundle);
        enter(0, 1);
        if (c.mFailingState == 4) {
            ASSERT_EQ(mHeard.take(), std::vector<std::string>{"MapLoaded"});
            const size_t layers = engine().getLayerManager()->getLayers().size();
            enter(3, 4);
            EXPECT_EQ(engine().getLayerManager()->getLayers().size(), layers);
            EXPECT_EQ(mLoader->getMMapIsLoadedCallback(), nullptr);
            EXPECT_FALSE(mLoader->getMQxFrameDrawnCallback());
        }
        EXPECT_EQ(mHeard.take(), std::vector<std::string>{"Error"});
        ASSERT_EQ(mHeard.mErrors.size(), 1u);
        const std::string start = replaceAll(c.mErrorStart, "<bundle>", bundle);
        EXPECT_EQ(mHeard.mErrors[0].substr(0, start.size()), start);
        EXPECT_GT(mHeard.mErrors[0].size(), start.size()) << mHeard.mErrors[0];
        // The engine was started and keeps its application.
        EXPECT_NE(mLoader->getMQxApplication(), nullptr);
    }
}

TEST_F(MapLoaderTest, TheDatasetIsSelectedWithEveryLayerHiddenAndLoadedAtTheFirstIdleFrame)
{
    REQUIRE_EGL_DEVICE();
    loadAndSelect(nullptr);
    // The map-loaded signal carries the started engine.
    ASSERT_TRUE(mHeard.mMapLoaded);
    EXPECT_EQ(mHeard.mMapLoaded->getMQxEAGLView(), mLoader->getMQxEAGLView());
    EXPECT_EQ(mHeard.mMapLoaded->getMQxApplication(), mLoader->getMQxApplication());
    EXPECT_NE(mHeard.mMapLoaded->getMQxMapModule(), nullptr);
    ASSERT_NE(engine().getDatabase()->getSelectedDataset(), nullptr);
    ASSERT_FALSE(engine().getLayerManager()->getLayers().empty());
    for (const auto& layer : engine().getLayerManager()->getLayers())
        EXPECT_FALSE(layer->isVisible()) << layer->getName();
    ASSERT_NE(mLoader->getMMapIsLoadedCallback(), nullptr);

    // Virtual time stands still, so the reminder never fires: frames that find work report the camera only,
    // and the first frame that finds none posts the dataset-selected signal by itself.
    // The frames are drawn here, not by the loop: waiting on the loop would sleep until its time-out, since
    // nothing is posted to it between frames.
    int busyFrames = 0;
    bool selected = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!selected && std::chrono::steady_clock::now() < deadline) {
        drawFrame();
        const std::vector<std::string> names = mHeard.take();
        selected = names == std::vector<std::string>{"DatasetSelected", "FrameDrawn"};
        if (!selected) {
            EXPECT_EQ(names, std::vector<std::string>{"FrameDrawn"});
            ++busyFrames;
            std::this_thread::sleep_for(2ms);
        }
    }
    ASSERT_TRUE(selected);
    int a, b, c, d;
    EXPECT_TRUE(engine().isLoaded(a, b, c, d));
    EXPECT_EQ(mLoader->getMMapIsLoadedCallback(), nullptr);
    EXPECT_EQ(mLoader->getMPostDrawReminderTimer(), nullptr);
    EXPECT_EQ(engine().getPostDrawCallbacks().size(), 1u);
    drawFrame();
    EXPECT_EQ(mHeard.take(), std::vector<std::string>{"FrameDrawn"});

    // Selected again, the callbacks of the first selection are replaced, not doubled.
    enter(3, 4);
    EXPECT_EQ(engine().getPostDrawCallbacks().size(), 2u);
    RecordProperty("busyFrames", busyFrames);
}

TEST_F(MapLoaderTest, BusyFramesPutTheMapLoadedOffUntilASecondAfterTheLast)
{
    REQUIRE_EGL_DEVICE();
    QxEngine::QxRefPtr<BusyMaker> busy = new BusyMaker;
    loadAndSelect(busy);
    ZQREAGLView& view = *mLoader->getMQxEAGLView();
    // Only the frames drawn here: the frame loop stays suspended, as an idle map's would be.
    view.setRenderSuspended(true);
    busy->mBusy = true;
    for (int frame = 0; frame < 3; ++frame) {
        view.renderScene();
        RunLoop::main().runUntilIdle();
        RunLoop::main().advance(600ms);
        EXPECT_EQ(mHeard.take(), std::vector<std::string>{"FrameDrawn"}) << "frame " << frame;
    }
    EXPECT_EQ(busy->mFrames, 3);
    RunLoop::main().advance(399ms);
    EXPECT_TRUE(mHeard.take().empty());
    RunLoop::main().advance(1ms);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(mHeard.take(), std::vector<std::string>{"DatasetSelected"});
    // The check is gone; the frame reports stay.
    EXPECT_EQ(mLoader->getMMapIsLoadedCallback(), nullptr);
    view.renderScene();
    RunLoop::main().runUntilIdle();
    RunLoop::main().advance(2s);
    EXPECT_EQ(mHeard.take(), std::vector<std::string>{"FrameDrawn"});
}

TEST_F(MapLoaderTest, TheFrameReportIsFiniteForALevelCamera)
{
    REQUIRE_EGL_DEVICE();
    loadAndSelect(nullptr);
    struct Case
    {
        double mPitch;
        double mRadiusOverAltitude;
    };
    const double sin1 = std::sin(M_PI / 180.0);
    const Case cases[] = {{-90.0, 1.0}, {-30.0, 2.0}, {-1.0, 1.0 / sin1}, {0.0, 1.0 / sin1}, {0.5, 1.0 / sin1}};
    QxEngine::QxICamera& camera = *engine().getLayoutManager();
    for (const Case& c : cases) {
        QxEngine::QxIViewPoint viewPoint = camera.getViewpoint();
        viewPoint.mPitch = c.mPitch;
        viewPoint.mHeading = 90.0;
        camera.setViewpoint(viewPoint);
        drawFrame();
        ASSERT_TRUE(mHeard.mFrame);
        const ZQRCameraContext& context = *mHeard.mFrame->getCameraContext();
        SCOPED_TRACE(c.mPitch);
        EXPECT_GT(context.getAltitude(), 0.0);
        EXPECT_NEAR(context.getRadius() / context.getAltitude(), c.mRadiusOverAltitude, 1e-3);
        // The camera keeps its angles in single precision.
        EXPECT_NEAR(context.getPitch(), c.mPitch, 1e-3);
        EXPECT_NEAR(context.getBearing(), 90.0, 1e-3);
        const QxEngine::QxPosition& focused = mHeard.mFrame->getLatestFocusedPostion();
        EXPECT_TRUE(std::isfinite(focused.mXOrLongitude) && std::isfinite(focused.mYOrLatitude) &&
                    std::isfinite(focused.mZOrAltitude));
        if (c.mPitch < 0.0 && c.mPitch > -90.0) {
            // Looking down and east, the line of sight meets the ground east of the camera.
            EXPECT_NEAR(focused.mZOrAltitude, 0.0, 1e-3 * context.getAltitude());
            EXPECT_GT(focused.mXOrLongitude, context.getTarget().getLongitude());
        }
    }
}

TEST_F(MapLoaderTest, TheFieldOfViewIsSetOnceAtTheFirstRealSurfaceOfAStartedEngine)
{
    REQUIRE_EGL_DEVICE();
    ZQREAGLView& view = *mLoader->getMQxEAGLView();
    // Before the engine exists a size change is ignored and leaves the field of view to the next one.
    view.setFrame({{0, 0}, {200, 300}});
    view.layoutSubviews();
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(mLoader->getMSetFovOnce());
    EXPECT_TRUE(mHeard.take().empty());

    bundleReady(QX_SAMPLE_BUNDLE_DIR);
    enter(0, 1);
    mHeard.take();
    QxEngine::QxICamera& camera = *engine().getLayoutManager();
    struct Step
    {
        platform::Size mSize;
        std::vector<std::string> mHeard;
        bool mFieldOfViewSet;
    };
    const Step steps[] = {
        {{1, 1}, {}, false},
        {{320, 1}, {}, false},
        {{320, 480}, {"SurfaceStable"}, true},
        {{640, 480}, {}, true},
    };
    for (const Step& step : steps) {
        view.setFrame({{0, 0}, step.mSize});
        view.layoutSubviews();
        // Set after the new size reached the engine and before the loader hears of it.
        camera.setFieldOfView(60.0);
        RunLoop::main().runUntilIdle();
        SCOPED_TRACE(step.mSize.width);
        EXPECT_EQ(mHeard.take(), step.mHeard);
        EXPECT_EQ(mLoader->getMSetFovOnce(), step.mFieldOfViewSet);
        EXPECT_NEAR(camera.getFieldOfViewX(), step.mHeard.empty() ? 60.0 : 45.0, 1e-3);
    }
}

TEST_F(MapLoaderTest, TearDownUnloadsTheConfigurationAndLeavesASharedEngineViewUsable)
{
    REQUIRE_EGL_DEVICE();
    loadAndSelect(nullptr);
    std::shared_ptr<const ZQRMapLoadedSignal> kept = mHeard.mMapLoaded;
    ASSERT_TRUE(kept);
    QxEngine::QxIEngine& keptEngine = engine();
    ASSERT_EQ(keptEngine.getPostDrawCallbacks().size(), 2u);
    mLoader.reset();
    // The frame-drawn callback is gone; the map-is-loaded one stays registered, loaderless, until removed.
    EXPECT_EQ(keptEngine.getPostDrawCallbacks().size(), 1u);
    EXPECT_EQ(keptEngine.getDatabase()->getSelectedDataset(), nullptr);
    EXPECT_TRUE(keptEngine.getDatabase()->getDatasetDescriptors().empty());
    // Frames of the shared view run the remaining callback harmlessly and report nothing.
    mHeard.take();
    ZQREAGLView& view = *kept->getMQxEAGLView();
    view.requestRedraw(false);
    view.requestRendering();
    view.getDisplayLink()->tick();
    RunLoop::main().advance(2s);
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(mHeard.take().empty());
}
