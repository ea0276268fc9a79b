#include "support/SampleVenueMap.h"

#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRPosition.h"
#include "platform/views/View.h"
#include "sdk/overlays/ZQROverlayViewManager.h"
#include "sdk/overlays/ZQRViewRepositionPostDrawCallback.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

// The overlay views' pass after each drawn frame on the sample venue (its first floor explored), with 10, 100
// and 1,000 host views pinned to positions spread over that floor: each view projected, tested against its
// layer and the floor in focus, placed, and all of them stacked by depth. Only the pass is timed, not the frame
// it follows; "per view, us" divides it by the views.

namespace {

std::unique_ptr<SampleVenueMap> gMap;

bool loadedMap()
{
    if (gMap)
        return true;
    gMap = std::make_unique<SampleVenueMap>(platform::Size{640.0, 480.0});
    if (!gMap->load())
        return false;
    gMap->advance(1);
    gMap->view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "main-1"));
    gMap->advance(2);
    return true;
}

void postDrawPass(benchmark::State& state)
{
    if (!loadedMap()) {
        state.SkipWithError("the sample venue did not load");
        return;
    }
    const auto manager = gMap->component<ZQROverlayViewManager>();
    const int views = int(state.range(0));
    // A grid over the centre's first floor (some 80 x 50 m around the venue's origin).
    const auto scene = std::make_shared<ZQRSceneContext>("main", "main-1");
    const int side = int(std::ceil(std::sqrt(double(views))));
    for (int i = 0; i < views; ++i) {
        const double east = -40.0 + 80.0 * (i % side) / side, north = -25.0 + 50.0 * (i / side) / side;
        const ZQRPosition position(46.5191 + north / 111320.0,
                                   6.6323 + east / (111320.0 * std::cos(46.5191 * M_PI / 180)), 0.0, scene);
        auto view = std::make_shared<platform::View>(platform::Rect{{0, 0}, {40, 20}});
        if (!manager->addOverlayViewID("view-" + std::to_string(i), view, position)) {
            state.SkipWithError("a view was not pinned");
            return;
        }
    }
    ZQRViewRepositionPostDrawCallback& callback = *manager->getMPostDrawCallback();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        callback.postDraw(nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["per view, us"] = seconds * 1e6 / (double(state.iterations()) * views);
    for (int i = 0; i < views; ++i)
        manager->removeOverlayViewID("view-" + std::to_string(i));
}

} // namespace

BENCHMARK(postDrawPass)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    std::printf("Overlay views: the post-draw pass per frame (projection, visibility, placement, depth order)\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gMap.reset();
    return 0;
}
