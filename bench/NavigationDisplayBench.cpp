#include "routes/NavigationFakes.h"
#include "routes/SampleVenueRoute.h"
#include "support/SampleVenueMap.h"

#include "sdk/navigation/ZQRNavigationDestroyRequestSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayReadySignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigationoverlay/ZQRNavigationOverlay.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Building the navigation display of a route of 20, 100 and 300 instructions on the sample venue, through
// the navigation overlay of a loaded public map view: every instruction's decorators made (ten engine lines
// for its route line, its maneuver marker or pin), styled for the current instruction (a texture request per
// decorator) and put on the map, then taken down. The instructions are copies of the stretches of a real
// route of the venue, one after another. "per instruction, ms" is the time of one build divided by the route's
// instructions.

namespace {

std::unique_ptr<SampleVenueMap> gMap;
std::vector<ScriptedNavigation::Stretch> gStretches;

bool loadedMap()
{
    if (gMap)
        return !gStretches.empty();
    gMap = std::make_unique<SampleVenueMap>();
    if (!gMap->load())
        return false;
    gMap->advance(1.0);
    const auto navigation = sampleVenueNavigation(*gMap);
    for (uint32_t i = 0; navigation && i < navigation->getNumberOfInstructions(); ++i) {
        const auto instruction = navigation->getInstruction(i);
        if (instruction->getPositions().size() >= 2)
            gStretches.push_back({instruction->getLayerName(), instruction->getPositions()});
    }
    return !gStretches.empty();
}

void displayNavigation(benchmark::State& state)
{
    if (!loadedMap()) {
        state.SkipWithError("the sample venue did not load");
        return;
    }
    const auto overlay = gMap->component<ZQRNavigationOverlay>();
    const size_t count = size_t(state.range(0));
    std::vector<ScriptedNavigation::Stretch> stretches;
    for (size_t i = 0; i < count; ++i)
        stretches.push_back(gStretches[i % gStretches.size()]);
    const QxEngine::QxRefPtr<ScriptedNavigation> navigation(new ScriptedNavigation("bench", stretches));
    const ZQRNavigationDisplayRequestSignal request(
        QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(navigation.get()), 0, nullptr);
    size_t built = 0;
    for (auto _ : state) {
        overlay->handleNavigationDisplayRequest(request);
        platform::RunLoop::main().runUntilIdle();
        overlay->handleNavigationDisplayReady(ZQRNavigationDisplayReadySignal());
        state.PauseTiming();
        built = overlay->getMNavigationOverlay().size();
        state.ResumeTiming();
        overlay->destroyNavigation();
        platform::RunLoop::main().runUntilIdle();
    }
    state.counters["instructions"] = double(built);
    // Seconds per (iteration x count / 1e3): milliseconds per instruction.
    state.counters["per instruction, ms"] = benchmark::Counter(
        double(count) / 1e3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(displayNavigation)
    ->Name("navigation display/instructions")
    ->Arg(20)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gMap.reset();
    return 0;
}
