// Loading place data of 1,000 and 10,000 places through the place data source: the bundle's texts read, the
// host's turn, the merge and the population of the stores, up to the place-data-loaded signal. Population
// asks the place store whether each place of the data is a place of the map; the reference, in the same run,
// is that question answered by a scan of the map's place list, which the store's hash set replaces.
#include "support/FakeMapModule.h"

#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRVenueLayout.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// A map of `count` places ("floor-<f>.<n>", 100 a floor) with a bundle folder whose default texts name every
// one of them in one of 20 categories, and as many places the map does not know.
struct PlaceDataFixture
{
    explicit PlaceDataFixture(int count)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        mDir = mkdtemp(pattern.data()) ? pattern : std::string("/tmp/qxbench-place-data");
        json places = json::object();
        for (int i = 0; i < count; ++i) {
            const std::string id = "floor-" + std::to_string(i / 100) + "." + std::to_string(i % 100);
            mModule.mPlaceIDs.push_back(id);
            places[id] = {{"name", "Shop " + std::to_string(i)},
                          {"icon", "shop"},
                          {"categories", {"category-" + std::to_string(i % 20)}}};
            places["elsewhere." + std::to_string(i)] = {{"name", "Not on the map"}};
        }
        json categories = json::object();
        for (int c = 0; c < 20; ++c)
            categories["category-" + std::to_string(c)] = {{"name", "Category " + std::to_string(c)}};
        mResources = mDir + "/resources";
        std::filesystem::create_directories(mResources + "/default");
        std::ofstream(mResources + "/default/qx_localized.json")
            << json{{"locale", {{"default", {{"places", places}, {"categories", categories}}}}}}.dump();
        mVenueLayout = std::make_shared<ZQRVenueLayout>(json::object(), json::object());
    }

    // One map load's place data, from the parameters to the loaded signal; the number of places made.
    std::size_t load()
    {
        const json handles = json::array({{{"signal", "BundleReady"}},
                                          {{"signal", "MapLoaded"}},
                                          {{"signal", "ParametersLoaded"}},
                                          {{"signal", "State"}},
                                          {{"signal", "MapReadyForPlaceUpdateReply"}}});
        const json description = {
            {"machine",
             {{"initialState", "loadParameters"},
              {"transitions",
               {{"loadParameters", {{{"signal", "ParametersLoaded"}, {"newState", "loadPlaceData"}}}},
                {"loadPlaceData", {{{"signal", "PlaceDataLoaded"}, {"newState", "selectDataset"}}}}}}}},
            {"components",
             {{{"class", "ZQRPlaceDataSource"}, {"id", "placeDataSource"}, {"handles", handles}},
              {{"class", "ZQRLifeCycleListenerMediator"},
               {"id", "lifeCycleListenerMediator"},
               {"handles", {{{"signal", "MapReadyForPlaceUpdate"}}}}}}}};
        ZQRMapView view{ZQRMapView::WithoutLoad{}};
        ZQRStateMachine machine(&view, description);
        std::shared_ptr<const ZQRPlaceDataLoadedSignal> loaded;
        platform::NotificationCenter::defaultCenter().addObserver(
            &loaded, "PlaceDataLoaded", static_cast<const void*>(&view),
            [&loaded](const platform::Notification& n) {
                loaded =
                    std::dynamic_pointer_cast<const ZQRPlaceDataLoadedSignal>(ZQRSignal::getSignal(n.mUserInfo));
            });
        machine.start();
        auto manifest = std::make_shared<ZQRBundleManifest>(mDir + "/bundle", 0);
        manifest->setMResourcePath(mResources);
        auto mapLoaded = std::make_shared<ZQRMapLoadedSignal>(nullptr);
        mapLoaded->setMQxMapModule(&mModule);
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRBundleReadySignal>(manifest, nullptr, "bundle"), &view);
        ZQRNotificationCenter::postAsyncNotificationWithSignal(mapLoaded, &view);
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRParametersLoadedSignal>(nullptr, std::weak_ptr<ZQRVenueLayout>(mVenueLayout)),
            &view);
        platform::RunLoop::main().runUntilIdle();
        platform::NotificationCenter::defaultCenter().removeObserver(&loaded);
        return loaded ? loaded->getMPlaceDao()->getActiveIDs().size() : 0;
    }

    ~PlaceDataFixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mDir, ignored);
    }

    std::string mDir;
    std::string mResources;
    FakeMapModule mModule;
    std::shared_ptr<ZQRVenueLayout> mVenueLayout;
};

void BM_LoadPlaceData(benchmark::State& state)
{
    PlaceDataFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::size_t made = fixture.load();
        if (made != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("not every place was made");
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadPlaceData)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The question population asks for every place of the data (twice as many as the map's places: half are
// not on the map), through the store.
void BM_ContainsThroughTheStore(benchmark::State& state)
{
    FakeMapModule module;
    for (int i = 0; i < state.range(0); ++i)
        module.mPlaceIDs.push_back("floor-" + std::to_string(i / 100) + "." + std::to_string(i % 100));
    const ZQRPlaceDaoCore store(&module);
    std::vector<std::string> asked = module.mPlaceIDs;
    for (int i = 0; i < state.range(0); ++i)
        asked.push_back("elsewhere." + std::to_string(i));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& id : asked)
            found += store.contains(id) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(asked.size()));
}
BENCHMARK(BM_ContainsThroughTheStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference: the same questions answered by a scan of the map's place list.
void BM_ContainsByScan(benchmark::State& state)
{
    std::vector<std::string> all;
    for (int i = 0; i < state.range(0); ++i)
        all.push_back("floor-" + std::to_string(i / 100) + "." + std::to_string(i % 100));
    std::vector<std::string> asked = all;
    for (int i = 0; i < state.range(0); ++i)
        asked.push_back("elsewhere." + std::to_string(i));
    for (auto _ : state) {
        std::size_t found = 0;
        for (const std::string& id : asked)
            found += std::find(all.begin(), all.end(), id) != all.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(asked.size()));
}
BENCHMARK(BM_ContainsByScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
