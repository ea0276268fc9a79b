#include "platform/storage/StatisticsStore.h"
#include "sdk/statistics/ZQRStatisticsHelper.h"
#include "sdk/utilities/ZQRCryptography.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Building one statistics upload from 50,000 stored records (a week of records at their most frequent): the
// store read in rowid order, the "log" array, its hash and the percent-encoded form, as the helper does before
// each POST. The references, in the same run, are the store's read alone and a bare SHA-1 of the same log: what
// the read and the digest cost without the form around them.

namespace {

constexpr int mscRows = 50000;

// A store of typical records (camera, location and place positions with their scene), in a folder of its
// own, made once for every benchmark.
class BenchStore
{
public:
    BenchStore()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        mFolder = pattern;
        const std::string path = mFolder + "/ZQRStatistic.bin";
        mStore = std::make_unique<platform::StatisticsStore>(path);
        // Filled in one transaction of SQLite's own: the store commits each record by itself, which would take
        // minutes here and is not what is measured.
        sqlite3* database = nullptr;
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_open(path.c_str(), &database) != SQLITE_OK ||
            sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(database, "INSERT INTO ZQRLog(data) VALUES(?1)", -1, &insert, nullptr) != SQLITE_OK)
            std::abort();
        for (int index = 0; index < mscRows; ++index) {
            const nlohmann::json record = {{"timestamp", 1781000000 + index * 12},
                                           {"mapName", "Sample venue"},
                                           {"version", "1"},
                                           {"type", "position"},
                                           {"id", index % 3 == 0 ? "camera" : "location"},
                                           {"position",
                                            {{"lat", 46.5191 + index * 1e-7},
                                             {"lon", 6.5668 - index * 1e-7},
                                             {"floor", "main-1"},
                                             {"building", "main"},
                                             {"layerName", "main_1"}}}};
            const std::string text = record.dump();
            sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_close(database);
        if (mStore->count() != mscRows)
            std::abort();
    }
    ~BenchStore()
    {
        mStore.reset();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    platform::StatisticsStore& store() { return *mStore; }

private:
    std::string mFolder;
    std::unique_ptr<platform::StatisticsStore> mStore;
};

BenchStore& benchStore()
{
    static BenchStore store;
    return store;
}

std::vector<platform::StatisticsStore::Row> readRows()
{
    return benchStore().store().fetchAll();
}

void uploadOf50000Rows(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        const ZQRStatisticsHelper::Upload upload =
            ZQRStatisticsHelper::buildUpload(readRows(), "qxmap-statistics-2026", 1781600000.0);
        bytes = upload.mBody.size();
        benchmark::DoNotOptimize(upload.mBody.data());
    }
    state.counters["body MB"] = static_cast<double>(bytes) / 1e6;
}

void storeReadOf50000Rows(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = readRows();
        benchmark::DoNotOptimize(rows.data());
    }
}

void sha1OfTheLog(benchmark::State& state)
{
    std::string log = "[";
    for (const auto& row : readRows())
        log += row.mData + ",";
    log.back() = ']';
    for (auto _ : state) {
        const std::string hash = ZQRCryptography::sha1(log + "qxmap-statistics-2026");
        benchmark::DoNotOptimize(hash.data());
    }
    state.counters["log MB"] = static_cast<double>(log.size()) / 1e6;
}

} // namespace

BENCHMARK(uploadOf50000Rows)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(storeReadOf50000Rows)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(sha1OfTheLog)->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The store is made before the first measurement, not inside it.
    benchStore();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
