#include "FrameBenchScenes.h"
#include "QxVenueDatabaseWriter.h"
#include "RawGLScene.h"

#include "platform/drawing/GLESContext.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "renderbins/QxDrawList.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Frame times on Mesa's software rasteriser (llvmpipe), through the engine and through a minimal raw OpenGL
// ES 2 program, in the same run, then their ratio; first of the sample venue, then of a large generated
// venue (10 floors of 1,000 rooms) under a still and an orbiting camera. The engine's frame is the host's:
// the view's display-link tick of a map that has loaded, update and draw and present (which waits for GL to
// finish). The raw program draws the same triangles (those of the engine's render queue, in world space,
// with their vertex colours) with the fewest draws, one per frame, with the same camera and a surface of
// the same size, and waits for GL to finish too. For the orbit the engine's queue and matrices are taken at
// every step of one turn beforehand, and the raw program steps through them alike. The time from `load` to
// the first complete frame of the large venue is printed too. llvmpipe's thread count is pinned
// (LP_NUM_THREADS, 2 unless the environment sets it) so that runs on different machines compare.

namespace {

using namespace framebench;

EngineScene& sampleScene()
{
    static EngineScene scene(QX_SAMPLE_BUNDLE_DIR);
    return scene;
}

// Loaded by the first benchmark of the large venue that runs.
std::unique_ptr<LargeScene> gLargeScene;

LargeScene& largeScene()
{
    if (!gLargeScene)
        gLargeScene = std::make_unique<LargeScene>();
    return *gLargeScene;
}

void sampleEngineFrame(benchmark::State& state)
{
    EngineScene& scene = sampleScene();
    if (!scene.view()) {
        state.SkipWithError(scene.mError.c_str());
        return;
    }
    for (auto _ : state)
        scene.frame();
    state.counters["visuals"] = double(scene.viewer()->getRenderQueue().getVisuals().size());
}

void sampleRawFrame(benchmark::State& state)
{
    EngineScene& scene = sampleScene();
    if (!scene.view()) {
        state.SkipWithError(scene.mError.c_str());
        return;
    }
    const std::vector<Vertex> triangles = scene.triangles();
    const QxMatrix4f projectionView = scene.camera().getProjectionMatrix() * scene.camera().getViewMatrix();
    const platform::GLESContext::SavedCurrent saved = platform::GLESContext::saveCurrent();
    {
        RawScene raw(triangles);
        if (!raw.mError.empty()) {
            state.SkipWithError(raw.mError.c_str());
        } else {
            raw.mViews[0].mProjectionView = projectionView;
            for (auto _ : state)
                raw.frame(0);
            state.counters["triangles"] = double(triangles.size() / 3);
        }
    }
    saved.restore();
}

void largeEngineStill(benchmark::State& state)
{
    const LargeScene& large = largeScene();
    if (!large.isReady()) {
        state.SkipWithError(large.mError.c_str());
        return;
    }
    large.settle(0);
    for (auto _ : state)
        large.mScene->frame();
    state.counters["visuals"] = double(large.mScene->viewer()->getRenderQueue().getVisuals().size());
}

void largeEngineOrbit(benchmark::State& state)
{
    const LargeScene& large = largeScene();
    if (!large.isReady()) {
        state.SkipWithError(large.mError.c_str());
        return;
    }
    // One turn first, so that every tile of the orbit has loaded.
    for (int step = 0; step < scOrbitSteps; ++step)
        large.settle(step);
    int step = 0, loading = 0;
    size_t visuals = 0;
    for (auto _ : state) {
        large.place(++step);
        large.mScene->frame();
        visuals += large.mScene->viewer()->getRenderQueue().getVisuals().size();
        loading += large.mScene->isLoading() ? 1 : 0;
    }
    state.counters["visuals"] = double(visuals) / double(std::max(step, 1));
    // Frames that began loads: what an orbit still had to load.
    state.counters["loading"] = double(loading);
}

// The large venue from near its middle, looking down from where the nearest labels show (as a visitor zoomed
// in on a wing), with or without the icons and labels of its places, which the raw program does not draw.
void largeEngineNear(benchmark::State& state, bool labels)
{
    const LargeScene& large = largeScene();
    if (!large.isReady()) {
        state.SkipWithError(large.mError.c_str());
        return;
    }
    if (labels && !large.mScene->showMapLayers(true)) {
        state.SkipWithError("no map module");
        return;
    }
    QxCamera2& camera = large.mScene->camera();
    camera.setPosition(QxVec3f(0.0f, 0.0f, float(QxVenueDatabaseWriter::mscLabelReach[0] * 0.8)));
    camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    camera.setChanged(true);
    // From there the engine may not stop loading: 15 seconds at most.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (int i = 0; i < 3 || (large.mScene->isLoading() && std::chrono::steady_clock::now() < until); ++i)
        large.mScene->frame();
    for (auto _ : state)
        large.mScene->frame();
    state.counters["visuals"] = double(large.mScene->viewer()->getRenderQueue().getVisuals().size());
    if (labels)
        large.mScene->showMapLayers(false);
    large.settle(0);
}

void largeEngineNearShapes(benchmark::State& state)
{
    largeEngineNear(state, false);
}

void largeEngineNearLabels(benchmark::State& state)
{
    largeEngineNear(state, true);
}

// The raw program over the engine's render queue of each step of the orbit (the still camera is step 0):
// one vertex buffer of every batch drawn at any step, and per step the indices of what was drawn then.
void largeRaw(benchmark::State& state, bool orbit)
{
    const LargeScene& large = largeScene();
    if (!large.isReady()) {
        state.SkipWithError(large.mError.c_str());
        return;
    }
    std::vector<Vertex> vertices;
    EngineScene::TriangleRanges ranges;
    std::vector<std::pair<QxMatrix4f, std::vector<uint32_t>>> steps;
    for (int step = 0; step < (orbit ? scOrbitSteps : 1); ++step) {
        large.settle(step);
        QxCamera2& camera = large.mScene->camera();
        std::vector<uint32_t> indices = large.mScene->queuedTriangleIndices(vertices, ranges);
        steps.emplace_back(camera.getProjectionMatrix() * camera.getViewMatrix(), std::move(indices));
    }
    const platform::GLESContext::SavedCurrent saved = platform::GLESContext::saveCurrent();
    {
        RawScene raw(vertices);
        if (!raw.mError.empty()) {
            state.SkipWithError(raw.mError.c_str());
        } else {
            size_t triangles = 0;
            for (const auto& [projectionView, indices] : steps) {
                raw.addView(projectionView, indices);
                triangles += indices.size() / 3;
            }
            size_t step = 0;
            for (auto _ : state) {
                raw.frame(1 + step % steps.size());
                ++step;
            }
            state.counters["triangles"] = double(triangles) / double(steps.size());
        }
    }
    saved.restore();
}

void largeRawStill(benchmark::State& state)
{
    largeRaw(state, false);
}

void largeRawOrbit(benchmark::State& state)
{
    largeRaw(state, true);
}

// The console table, then the frame times and their ratios.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                mMilliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void printComparison() const
    {
        const auto find = [this](const std::string& name) {
            const auto found = mMilliseconds.find(name);
            return found == mMilliseconds.end() ? 0.0 : found->second;
        };
        const auto row = [&](const char* what, const char* engineName, const char* rawName) {
            const double engine = find(engineName), raw = find(rawName);
            std::printf("  %-28s engine %8.3f ms   raw %8.3f ms   engine / raw %5.2f\n", what, engine, raw,
                        raw > 0 ? engine / raw : 0.0);
        };
        std::printf("\n%d x %d, llvmpipe with LP_NUM_THREADS=%s\n", scWidth, scHeight,
                    std::getenv("LP_NUM_THREADS"));
        row("sample venue", "sampleEngineFrame", "sampleRawFrame");
        row("large venue, still camera", "largeEngineStill", "largeRawStill");
        row("large venue, orbiting camera", "largeEngineOrbit", "largeRawOrbit");
        const double labels = find("largeEngineNearLabels"), shapes = find("largeEngineNearShapes");
        std::printf("  %-28s engine %8.3f ms   shapes alone %8.3f ms   with / without %5.2f\n",
                    "large venue near, labels", labels, shapes, shapes > 0 ? labels / shapes : 0.0);
        if (mLargeLoadMilliseconds > 0)
            std::printf("  large venue, %u floors of %u rooms: load to first complete frame %.0f ms\n",
                        scLargeFloors, scLargeRoomsPerFloor, mLargeLoadMilliseconds);
    }

    double mLargeLoadMilliseconds = 0.0;

private:
    std::map<std::string, double> mMilliseconds;
};

} // namespace

BENCHMARK(sampleEngineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sampleRawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
// The large venue's frames are counted: each run of a benchmark settles the camera again (seconds of
// frames), which the library's trial runs would repeat.
BENCHMARK(largeEngineStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(largeRawStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(largeEngineOrbit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2 * scOrbitSteps);
BENCHMARK(largeRawOrbit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2 * scOrbitSteps);
BENCHMARK(largeEngineNearShapes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(largeEngineNearLabels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv)
{
    // Before Mesa reads it, at the first context.
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gLargeScene && gLargeScene->isReady())
        reporter.mLargeLoadMilliseconds = gLargeScene->mScene->mLoadMilliseconds;
    reporter.printComparison();
    // Its view before the statics it may still use.
    gLargeScene.reset();
    benchmark::Shutdown();
    return 0;
}
