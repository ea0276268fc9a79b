#include "BenchResults.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "framework/ZQRMapView.h"
#include "map/QxIDatabase.h"
#include "platform/drawing/GLESContext.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxLayerManager.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoader.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

// What the app-facing layer adds to every drawn frame: after each frame the map loader's frame-drawn
// callback reads the camera, converts it to geographic values and posts the coalesced frame-drawn signal,
// which the main loop delivers when it falls idle (the map-is-loaded check runs until the map has loaded;
// it is gone from then on). 600 frames of the sample venue on llvmpipe, 320 x 480, with a still camera and
// with a camera turning 0.6 degrees a frame:
//
// - sdk: the engine view the map loader made and loaded through its signals, its callbacks installed;
// - engine: a plain engine view with the same configuration and dataset and no callback;
// - postDraw: only the layer's part of an sdk frame (the post-draw callbacks and the signal's delivery).
//
// The closing table gives the median time per frame of each, the difference sdk - engine and the post-draw
// part alone against the 50 us goal.

namespace {

constexpr int mscFrames = 600;
constexpr double mscTurnPerFrame = 0.6;
const platform::Rect mscFrame{{0, 0}, {320, 480}};

void drawFrame(QxEAGLView& view)
{
    view.requestRedraw(false);
    view.requestRendering();
    view.getDisplayLink()->tick();
    platform::RunLoop::main().runUntilIdle();
}

// Frames until the engine has nothing left to load (at most 10 s).
void settle(QxEAGLView& view)
{
    QxEngine::QxIEngine& engine = *view.getApplication()->getEngine();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int a = 0, b = 0, c = 0, d = 0;
    do
        drawFrame(view);
    while (!engine.isLoaded(a, b, c, d) && std::chrono::steady_clock::now() < until);
}

// The layer's side: a map view with only the map loader, loaded as the state machine would drive it.
struct SdkMap
{
    SdkMap()
    {
        mLoader = std::dynamic_pointer_cast<ZQRMapLoader>(ZQRStateMachine::createComponentWithMapView(
            &mView,
            {{"class", "ZQRMapLoader"},
             {"handles", {{{"signal", "BundleReady"}}, {{"signal", "State"}}, {{"signal", "SurfaceChanged"}}}}}));
        // A subscriber, so that the coalesced signal is delivered to someone.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "FrameDrawn", &mView, [this](const platform::Notification&) { ++mFramesHeard; });
        post(std::make_shared<ZQRBundleReadySignal>(std::make_shared<ZQRBundleManifest>(QX_SAMPLE_BUNDLE_DIR, 0),
                                                    nullptr, "sample"));
        post(std::make_shared<ZQRStateSignal>(0, 1));
        ZQREAGLView& view = *mLoader->getMQxEAGLView();
        // The surface follows the view's size, as on screen.
        view.setAutoresizesEAGLSurface(true);
        view.setFrame(mscFrame);
        view.layoutSubviews();
        post(std::make_shared<ZQRStateSignal>(3, 4));
        // The loader hides every layer; the layer manager shows them as the camera explores. Shown here, the
        // frames draw what the engine's own do.
        for (const auto& layer : mLoader->getEngine()->getLayerManager()->getLayers())
            layer->setVisible(true);
        settle(view);
    }
    ~SdkMap()
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        mLoader.reset();
        platform::RunLoop::main().runUntilIdle();
    }
    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &mView);
        platform::RunLoop::main().runUntilIdle();
    }

    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    std::shared_ptr<ZQRMapLoader> mLoader;
    long mFramesHeard = 0;
};

// The engine alone, with the same configuration and dataset.
struct EngineMap
{
    EngineMap() : mView(mscFrame)
    {
        mView.startAnimation();
        QxEngine::QxIEngine& engine = *mView.getApplication()->getEngine();
        mLoaded = engine.getDatabase()->loadConfiguration(std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml", 0,
                                                          std::string()) &&
                  engine.getDatabase()->selectDataset(0u);
        mView.setAutoresizesEAGLSurface(true);
        mView.layoutSubviews();
        settle(mView);
    }
    QxEAGLView mView;
    bool mLoaded = false;
};

std::unique_ptr<SdkMap> gSdk;
std::unique_ptr<EngineMap> gEngine;

void turn(QxEAGLView& view, bool moving)
{
    if (!moving)
        return;
    QxEngine::QxICamera& camera = *view.getApplication()->getEngine()->getLayoutManager();
    QxEngine::QxIViewPoint viewPoint = camera.getViewpoint();
    viewPoint.mHeading += mscTurnPerFrame;
    camera.setViewpoint(viewPoint);
}

void frames(benchmark::State& state, QxEAGLView& view, bool moving)
{
    for (auto _ : state)
        for (int frame = 0; frame < mscFrames; ++frame) {
            turn(view, moving);
            drawFrame(view);
        }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()) * mscFrames);
}

void sdkFrames(benchmark::State& state, bool moving)
{
    if (!gSdk)
        gSdk = std::make_unique<SdkMap>();
    if (!gSdk->mLoader->getEngine() || !gSdk->mLoader->getMQxFrameDrawnCallback()) {
        state.SkipWithError("the map loader did not load the sample venue");
        return;
    }
    frames(state, *gSdk->mLoader->getMQxEAGLView(), moving);
}

void engineFrames(benchmark::State& state, bool moving)
{
    if (!gEngine)
        gEngine = std::make_unique<EngineMap>();
    if (!gEngine->mLoaded) {
        state.SkipWithError("the engine did not load the sample venue");
        return;
    }
    frames(state, gEngine->mView, moving);
}

// The layer's part of each frame alone: the post-draw callbacks the view runs after drawing, and the delivery
// of the coalesced signal they post.
void postDrawOnly(benchmark::State& state, bool moving)
{
    if (!gSdk)
        gSdk = std::make_unique<SdkMap>();
    if (!gSdk->mLoader->getMQxFrameDrawnCallback()) {
        state.SkipWithError("the map loader did not load the sample venue");
        return;
    }
    ZQREAGLView& view = *gSdk->mLoader->getMQxEAGLView();
    const long heardBefore = gSdk->mFramesHeard;
    for (auto _ : state)
        for (int frame = 0; frame < mscFrames; ++frame) {
            state.PauseTiming();
            turn(view, moving);
            state.ResumeTiming();
            view.renderSceneCallPostDrawCallbacks();
            platform::RunLoop::main().runUntilIdle();
        }
    if (gSdk->mFramesHeard - heardBefore != long(state.iterations()) * mscFrames)
        state.SkipWithError("a frame-drawn signal was not delivered");
}

void sdkStill(benchmark::State& state)
{
    sdkFrames(state, false);
}
void sdkMoving(benchmark::State& state)
{
    sdkFrames(state, true);
}
void engineStill(benchmark::State& state)
{
    engineFrames(state, false);
}
void engineMoving(benchmark::State& state)
{
    engineFrames(state, true);
}
void postDrawStill(benchmark::State& state)
{
    postDrawOnly(state, false);
}
void postDrawMoving(benchmark::State& state)
{
    postDrawOnly(state, true);
}

class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                mMicroseconds[run.run_name.function_name] = run.GetAdjustedRealTime() / mscFrames;
    }

    void printComparison() const
    {
        const auto find = [this](const std::string& name) {
            const auto found = mMicroseconds.find(name);
            return found == mMicroseconds.end() ? 0.0 : found->second;
        };
        std::printf(
            "\nper frame, %d frames of the sample venue at %g x %g on llvmpipe (goal: post-draw under 50 us)\n",
            mscFrames, mscFrame.size.width, mscFrame.size.height);
        for (const char* camera : {"Still", "Moving"}) {
            const double sdk = find(std::string("sdk") + camera), engine = find(std::string("engine") + camera),
                         postDraw = find(std::string("postDraw") + camera);
            std::printf("  %-7s sdk %9.1f us   engine %9.1f us   sdk - engine %8.1f us   sdk / engine %5.3f   "
                        "post-draw alone %6.1f us\n",
                        camera, sdk, engine, sdk - engine, engine > 0 ? sdk / engine : 0.0, postDraw);
            benchresults::recordValue("bench_post_draw",
                                      std::string("post-draw work per frame, ") + camera + " camera", postDraw,
                                      "us", benchresults::Goal::eBelow, 50.0);
        }
    }

private:
    std::map<std::string, double> mMicroseconds;
};

} // namespace

BENCHMARK(engineStill)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(sdkStill)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(engineMoving)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(sdkMoving)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(postDrawStill)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
BENCHMARK(postDrawMoving)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

int main(int argc, char** argv)
{
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    std::string why;
    if (!platform::GLESContext::isAvailable(&why)) {
        std::printf("bench_post_draw: no EGL device (%s); nothing measured\n", why.c_str());
        return 0;
    }
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    gSdk.reset();
    gEngine.reset();
    benchmark::Shutdown();
    return 0;
}
