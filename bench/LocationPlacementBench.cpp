#include "support/SampleVenueMap.h"

#include "foundation/QxPosition.h"
#include "framework/PlatformLocation.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRMapView.h"
#include "map/QxIMapModule.h"
#include "map/QxPOIDescriptor.h"
#include "scene/QxLayerManager.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Placing the host's fixes on the generated venue of 20 buildings of 15 floors (300 floor layers, each with
// its rooms' geofence polygons), through the public map view's createLocationFromLocation with every
// component of the layer running:
//
// - onAFloor: fixes at rooms' centres at their floor's middle height: the floor-geofence placement answers
//   (the usual fix of a host inside a building).
// - aboveEveryFloor: the same fixes far above every floor: the floor query finds no floor, and the building
//   placement asks every layer's geofences before the default placement answers (the dearest fix).
// - altitudeUnmeasured: vertical accuracy -1: the default placement alone.
//
// The counter "first fixes, s" is the time of the warm-up that places each fix once on its floor and once above
// every floor, while the map module reads the geofences of each floor it is asked about for the first time.

namespace {

std::unique_ptr<SampleVenueMap> gMap;
std::vector<platform::Location> gFixes;
size_t gLayers = 0;
// Seconds the first placements took, reading every floor's geofences.
double gWarmUp = 0.0;

// Up to 64 rooms spread over the venue, each a fix at its centre, at its floor's middle height.
bool loadedMap()
{
    if (gMap)
        return !gFixes.empty();
    gMap = std::make_unique<SampleVenueMap>(platform::Size{640.0, 480.0},
                                            std::filesystem::path(QX_GENERATED_BUNDLE_DIR).parent_path().string());
    if (!gMap->load())
        return false;
    const auto utils = gMap->component<ZQRUtilsController>()->getMPositionUtils();
    QxIMapModule* map = utils ? utils->getMQxMapModule() : nullptr;
    if (!map)
        return false;
    gLayers = gMap->engine()->getLayerManager()->getLayers().size();
    std::vector<std::string> places;
    map->getPlaceIDs(places);
    const size_t step = std::max<size_t>(1, places.size() / 64);
    for (size_t i = 0; i < places.size() && gFixes.size() < 64; i += step) {
        QxMapModule::QxPOIDescriptor poi;
        float lower = 0.0f, upper = 0.0f;
        if (!map->getPOIDescriptor(places[i], poi) || !map->getHeightRange(poi.mLayerName, lower, upper))
            continue;
        const QxEngine::QxPosition centre = utils->geoConvertToWGS84(poi.mCenter);
        platform::Location fix;
        fix.latitude = centre.mYOrLatitude;
        fix.longitude = centre.mXOrLongitude;
        fix.altitude = 0.5 * (double(lower) + double(upper));
        fix.verticalAccuracy = 3.0;
        fix.horizontalAccuracy = 5.0;
        gFixes.push_back(fix);
    }
    // The map module reads a floor's geofences at the floor's first query and keeps them: warmed here, so that
    // the figures are those of a host feeding fixes, not of the first one on each floor (timed apart, once).
    const auto start = std::chrono::steady_clock::now();
    for (platform::Location fix : gFixes) {
        gMap->view().createLocationFromLocation(fix);
        fix.altitude = 10000.0;
        gMap->view().createLocationFromLocation(fix);
    }
    gWarmUp = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return !gFixes.empty();
}

void place(benchmark::State& state, double altitude, double verticalAccuracy)
{
    if (!loadedMap()) {
        state.SkipWithError("the generated venue did not load");
        return;
    }
    size_t index = 0, placed = 0;
    for (auto _ : state) {
        platform::Location fix = gFixes[index++ % gFixes.size()];
        if (altitude != 0.0)
            fix.altitude = altitude;
        fix.verticalAccuracy = verticalAccuracy;
        const std::shared_ptr<ZQRLocation> location = gMap->view().createLocationFromLocation(fix);
        placed += location ? 1 : 0;
        benchmark::DoNotOptimize(location);
    }
    if (placed != index)
        state.SkipWithError("a fix inside the venue was not placed");
    state.counters["layers"] = double(gLayers);
    state.counters["first fixes, s"] = gWarmUp;
}

void onAFloor(benchmark::State& state)
{
    place(state, 0.0, 3.0);
}
void aboveEveryFloor(benchmark::State& state)
{
    place(state, 10000.0, 3.0);
}
void altitudeUnmeasured(benchmark::State& state)
{
    place(state, 0.0, -1.0);
}

} // namespace

BENCHMARK(onAFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(aboveEveryFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(altitudeUnmeasured)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gMap.reset();
    return 0;
}
