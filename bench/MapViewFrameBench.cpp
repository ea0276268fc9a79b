#include "MapViewScene.h"
#include "RawGLScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The frame of one explored floor of the generated venue of 20 buildings of 15 floors, as a host sees it
// through the public map view on llvmpipe, beside a raw OpenGL ES 2 program drawing the same triangles (the
// engine's render queue of that frame, in world space, with its camera) on a surface of the same size, in the
// same run, then their ratio. The map view's frame is the engine view's display-link tick (update, draw,
// present) followed by the layer's work after it (post-draw callbacks, the coalesced frame-drawn signal and
// whatever follows it on the main loop). The floor shown is the first building's ground floor, explored
// through the map interface; which floors and buildings the engine then draws is the layer and building
// managers' choice, and the visible layers are printed so that a run that draws more than one floor is seen
// as such. llvmpipe's thread count is pinned (LP_NUM_THREADS, 2 unless the environment sets it).

namespace {

using namespace framebench;

std::unique_ptr<MapViewScene> gScene;

MapViewScene& scene()
{
    if (!gScene)
        gScene = std::make_unique<MapViewScene>();
    return *gScene;
}

void mapViewFrame(benchmark::State& state)
{
    MapViewScene& s = scene();
    if (!s.mError.empty()) {
        state.SkipWithError(s.mError.c_str());
        return;
    }
    for (auto _ : state)
        s.frame();
    state.counters["visuals"] = double(s.viewer()->getRenderQueue().getVisuals().size());
    state.counters["visibleLayers"] = double(s.visibleLayers());
}

void rawFrame(benchmark::State& state)
{
    MapViewScene& s = scene();
    if (!s.mError.empty()) {
        state.SkipWithError(s.mError.c_str());
        return;
    }
    const std::vector<Vertex> triangles = s.triangles();
    QxCamera2& camera = *s.viewer()->getCamera();
    const QxMatrix4f projectionView = camera.getProjectionMatrix() * camera.getViewMatrix();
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

// The console table, then the two frame times and their ratio.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            (run.run_name.function_name == "mapViewFrame" ? mMapView : mRaw) = run.GetAdjustedRealTime();
            if (const auto layers = run.counters.find("visibleLayers"); layers != run.counters.end())
                mVisibleLayers = layers->second.value;
        }
    }

    void printComparison() const
    {
        std::printf("\n%d x %d, llvmpipe with LP_NUM_THREADS=%s; generated venue of 20 buildings of 15 floors, "
                    "building %s explored at floor %s, %.0f layer(s) shown\n",
                    scWidth, scHeight, std::getenv("LP_NUM_THREADS"), scBuilding, scFloor, mVisibleLayers);
        std::printf("  %-28s map view %8.3f ms   raw %8.3f ms   map view / raw %5.2f (goal at most 1.2)\n",
                    "explored floor", mMapView, mRaw, mRaw > 0 ? mMapView / mRaw : 0.0);
    }

private:
    double mMapView = 0.0;
    double mRaw = 0.0;
    double mVisibleLayers = 0.0;
};

} // namespace

BENCHMARK(mapViewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Before Mesa reads it, at the first context.
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    gScene.reset();
    benchmark::Shutdown();
    return 0;
}
