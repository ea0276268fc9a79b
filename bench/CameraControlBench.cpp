#include "support/SampleVenueMap.h"

#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraPitch.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "framework/ZQRCameraListener.h"
#include "framework/ZQRPosition.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/cameracontrol/ZQRCameraManager.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Camera control on a map loaded through the public map view (every component of the layer running), on the
// virtual clock so that animations do not run away between iterations:
//
// - exploreImmediate / exploreAnimated: one explore request posted as the host's camera calls post it, until
//   the camera is set (immediate) or its animation has started (animated): the solver's resolution, the
//   explore signal's delivery, the framing of one position, and the set-up of the animation.
// - frameMoving / frameStill: the layer's work after a drawn frame while the camera turns (the map loader's
//   camera context, the coalesced frame-drawn signal, the camera manager's comparison, the context-update
//   signal and the host's camera listener) beside the same with a still camera (no update signal).
//
// The map is the sample venue, or the map folder named by --map=DIR or $QX_BENCH_MAP_PATH (a map folder holds
// the bundle's qx_config.xml under config/).

namespace {

std::string gMapPath;
std::unique_ptr<SampleVenueMap> gMap;
std::shared_ptr<ZQRCameraListener> gListener;
long gMoves = 0;

SampleVenueMap* loadedMap()
{
    if (!gMap) {
        gMap = std::make_unique<SampleVenueMap>(platform::Size{640.0, 480.0},
                                                gMapPath.empty() ? SampleVenueMap::samplePath() : gMapPath);
        if (!gMap->load())
            return nullptr;
        gListener = std::make_shared<ZQRCameraListener>();
        gListener->mMapCameraDidMove = [](ZQRMapView&) { ++gMoves; };
        gMap->view().setCameraListener(gListener);
        gMap->advance(2.0);
    }
    return gMap->engine() ? gMap.get() : nullptr;
}

QxEngine::QxICamera* camera()
{
    return gMap->engine()->getLayoutManager();
}

// The point looked at, as a public position in the outside scene.
bool focusedPosition(ZQRPosition& position)
{
    const auto utils = gMap->component<ZQRUtilsController>()->getMPositionUtils();
    const auto venue = gMap->component<ZQRUtilsController>()->getMVenueLayout();
    if (!utils || !venue)
        return false;
    utils->convertQxPosition(utils->focusPositionFromViewPoint(camera()->getViewpoint()),
                             venue->getMGlobalLayerName(), position);
    return true;
}

void explore(benchmark::State& state, bool animated)
{
    SampleVenueMap* map = loadedMap();
    ZQRPosition target(0.0, 0.0, 0.0);
    if (!map || !focusedPosition(target)) {
        state.SkipWithError("the map did not load");
        return;
    }
    const auto manager = map->component<ZQRCameraManager>();
    long iteration = 0;
    for (auto _ : state) {
        // Turning between two headings, so that every request moves the camera.
        const float heading = (iteration++ % 2) ? 90.0f : 0.0f;
        auto request = std::make_shared<ZQRExploreRequestSignal>(
            ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
                builder.setTargets({target});
                builder.setHeading(ZQRCameraHeading::cameraHeadingWithHeading(heading));
                builder.setPitch(ZQRCameraPitch::cameraPitchWithPitch(-50.0));
            }),
            animated);
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(request), &map->view());
        platform::RunLoop::main().runUntilIdle();
        state.PauseTiming();
        if (animated)
            map->advance(1.0);
        state.ResumeTiming();
    }
    if (std::abs(camera()->getHeading() - ((iteration - 1) % 2 ? 90.0 : 0.0)) > 0.01)
        state.SkipWithError("the camera did not reach the last request's heading");
    state.counters["moves"] = double(iteration);
    (void)manager;
}

void exploreImmediate(benchmark::State& state)
{
    explore(state, false);
}
void exploreAnimated(benchmark::State& state)
{
    explore(state, true);
}

void frames(benchmark::State& state, bool moving)
{
    SampleVenueMap* map = loadedMap();
    if (!map) {
        state.SkipWithError("the map did not load");
        return;
    }
    ZQREAGLView& view = *map->component<ZQRMapLoader>()->getMQxEAGLView();
    const long movesBefore = gMoves;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (moving) {
            QxEngine::QxIViewPoint viewPoint = camera()->getViewpoint();
            viewPoint.mHeading += 0.6;
            camera()->setViewpoint(viewPoint);
        }
        state.ResumeTiming();
        view.renderSceneCallPostDrawCallbacks();
        platform::RunLoop::main().runUntilIdle();
        ++frames;
    }
    const long moves = gMoves - movesBefore;
    if (moving ? moves != frames : moves != 0)
        state.SkipWithError("the host heard a different number of camera moves than frames turned");
    state.counters["moves heard"] = double(moves);
}

void frameMoving(benchmark::State& state)
{
    frames(state, true);
}
void frameStill(benchmark::State& state)
{
    frames(state, false);
}

} // namespace

BENCHMARK(exploreImmediate)->Unit(benchmark::kMicrosecond);
// Each iteration then lets the animation run its 0.8 s of virtual time (48 frames, untimed).
BENCHMARK(exploreAnimated)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(frameMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameStill)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (const char* path = std::getenv("QX_BENCH_MAP_PATH"))
        gMapPath = path;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--map=", 6) == 0)
            gMapPath = argv[i] + 6;
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gMap.reset();
    return 0;
}
