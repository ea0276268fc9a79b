#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include "map/QxIMapModule.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/navigation/ZQRRouteComputer.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

// How long one compute-route request holds the main loop on the generated venue of 20 buildings of 15
// floors of 200 rooms, through the route computer of a loaded public map view: the turn that serves a request
// resolves the places to routing nodes, searches the route, builds its navigation and the result's segments
// (corrected maneuvers, converted paths). Orders 0 (in order) and 1 (best order) with 2 to 6 stops between
// rooms drawn at random on the floors of one building, the same stops for both orders; each line gives the
// median and the longest stall of its requests, and how many found no route.

namespace {

constexpr int mscRequestsPerLine = 9;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    SampleVenueMap map(platform::Size{640.0, 480.0},
                       std::filesystem::path(QX_GENERATED_BUNDLE_DIR).parent_path().string());
    if (!map.load()) {
        std::fprintf(stderr, "the generated venue did not load\n");
        return 1;
    }
    const auto computer = map.component<ZQRRouteComputer>();
    const auto utilities = map.component<ZQRUtilsController>();
    QxIMapModule* mapModule =
        utilities && utilities->getMPositionUtils() ? utilities->getMPositionUtils()->getMQxMapModule() : nullptr;
    if (!computer || !computer->getMQxRoutingSolver() || !mapModule) {
        std::fprintf(stderr, "no route computer with a routing module\n");
        return 1;
    }
    std::vector<std::string> all;
    mapModule->getPlaceIDs(all);
    // The buildings stand apart (no path joins them): the stops are rooms of the first one, on all its floors.
    std::vector<std::string> building;
    for (const std::string& place : all)
        if (place.rfind("b01-", 0) == 0)
            building.push_back(place);
    std::vector<std::string> rooms;
    const size_t step = std::max<size_t>(1, building.size() / 400);
    for (size_t i = 0; i < building.size(); i += step)
        if (computer->routable(ZQRRouteRequest::Stop(building[i])))
            rooms.push_back(building[i]);
    if (rooms.size() < 7) {
        std::fprintf(stderr, "too few routable rooms (%zu)\n", rooms.size());
        return 1;
    }
    std::printf("route computer on the generated venue: %zu places, %zu rooms of its first building (15 floors), "
                "%zu routable rooms drawn from\n",
                all.size(), building.size(), rooms.size());
    std::printf("%-6s %-6s %12s %12s %10s\n", "order", "stops", "median ms", "max ms", "failed");

    SignalLog finishes(&map.view(), {"ComputeRouteFinish"}, [](const ZQRSignal& signal) {
        const auto* finish = dynamic_cast<const ZQRComputeRouteFinishSignal*>(&signal);
        return finish && finish->getMError() ? *finish->getMError() : std::string();
    });
    std::mt19937 random(7);
    for (size_t stops = 2; stops <= 6; ++stops) {
        std::vector<std::vector<std::string>> draws;
        for (int r = 0; r < mscRequestsPerLine; ++r) {
            std::vector<std::string> drawn;
            std::sample(rooms.begin(), rooms.end(), std::back_inserter(drawn), std::ptrdiff_t(stops + 1), random);
            std::shuffle(drawn.begin(), drawn.end(), random);
            draws.push_back(drawn);
        }
        for (const int64_t order : {ZQRRouteDestinationsOrderInOrder, ZQRRouteDestinationsOrderOptimal}) {
            std::vector<double> stalls;
            int failed = 0;
            for (const std::vector<std::string>& drawn : draws) {
                auto request = std::make_shared<ZQRRouteRequest>(ZQRRouteRequestTypeFastest, order);
                request->setOrigin(ZQRRouteRequest::Stop(drawn.front()));
                for (size_t k = 1; k < drawn.size(); ++k)
                    request->addDestination(ZQRRouteRequest::Stop(drawn[k]));
                // What the turn that serves the request runs.
                const auto start = std::chrono::steady_clock::now();
                computer->requestRoute("bench", request, nullptr);
                stalls.push_back(millisecondsSince(start));
                platform::RunLoop::main().runUntilIdle();
                for (const std::string& line : finishes.take()) {
                    if (line != "ComputeRouteFinish" && failed++ == 0 && stops == 2 && order == 0)
                        std::printf("first failure: %s\n", line.c_str());
                }
            }
            std::sort(stalls.begin(), stalls.end());
            std::printf("%-6lld %-6zu %12.1f %12.1f %10d\n", static_cast<long long>(order), stops,
                        stalls[stalls.size() / 2], stalls.back(), failed);
        }
    }
    return 0;
}
