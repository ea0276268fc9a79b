#include "QxVenueDatabaseWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueGenerator.h"

#include "mapdata/QxMapShapeDAOV1.h"
#include "mapdata/QxMapShapeRecord.h"
#include "mapdata/QxPoiDAO.h"
#include "mapdata/QxSQLiteDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Reading every place and every shape of a large generated venue (10 floors of 1,000 rooms) through the
// engine's statement wrappers and table readers, and through a raw SQLite loop (sqlite3_prepare_v2,
// sqlite3_step and the column calls) running the same queries into the same records, in the same run, then
// their ratio: the readers' own cost over SQLite's. Both read the same database file through connections
// opened read-only and set up alike: the raw connection takes the settings the engine hardens its
// read-only connections with (the cell size check costs a little per row), so that the ratio is the
// wrappers' and readers' alone. The place reader is made once, as the map makes it once per database, and
// reads with its prepared statement; the shape reader prepares its queries per call, so the raw loop does
// too.

namespace {

constexpr uint32_t mscFloors = 10;
constexpr uint32_t mscRoomsPerFloor = 1000;

// The generated venue's map database, in a folder of its own for the process's life.
class VenueDatabase
{
public:
    static VenueDatabase& get()
    {
        static VenueDatabase database;
        return database;
    }

    const std::string& path() const { return mPath; }
    const std::string& error() const { return mError; }

private:
    VenueDatabase()
    {
        std::string folder = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            mError = "no temporary folder";
            return;
        }
        mFolder = folder;
        mPath = mFolder + "/map.db";
        QxVenueGenerator::Parameters parameters;
        parameters.mFloors = mscFloors;
        parameters.mRoomsPerFloor = mscRoomsPerFloor;
        QxVenueDescription venue;
        if (QxVenueGenerator::generate(parameters, venue, mError))
            QxVenueDatabaseWriter::write(venue, mPath, mError);
    }
    ~VenueDatabase()
    {
        std::error_code ignored;
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder, ignored);
    }

    std::string mFolder;
    std::string mPath;
    std::string mError;
};

// What both sides read: every place by ID, every shape in table order.
struct Read
{
    std::map<std::string, QxPoiDAO::Poi> mPois;
    std::vector<QxMapShapeRecord> mShapes;
};

void readersRead(benchmark::State& state)
{
    const VenueDatabase& venue = VenueDatabase::get();
    QxSQLiteDatabase database;
    if (!venue.error().empty() || !database.open(venue.path(), QxSQLiteDatabase::eReadOnly)) {
        state.SkipWithError(venue.error().empty() ? database.getErrorMessage().c_str() : venue.error().c_str());
        return;
    }
    Read read;
    {
        QxPoiDAO pois(&database);
        QxMapShapeDAOV1 shapes(&database);
        for (auto _ : state) {
            read.mPois.clear();
            pois.getPois(read.mPois);
            shapes.getAllShapes(read.mShapes);
            benchmark::DoNotOptimize(read);
        }
    }
    state.counters["places"] = double(read.mPois.size());
    state.counters["shapes"] = double(read.mShapes.size());
}

// The index of the result column of that name, -1 when there is none.
int columnIndex(sqlite3_stmt* statement, const char* name)
{
    for (int column = 0, count = sqlite3_column_count(statement); column < count; ++column)
        if (std::string(sqlite3_column_name(statement, column)) == name)
            return column;
    return -1;
}

void text(sqlite3_stmt* statement, int column, std::string& out)
{
    const unsigned char* value = column < 0 ? nullptr : sqlite3_column_text(statement, column);
    if (value)
        out.assign(reinterpret_cast<const char*>(value));
    else
        out.clear();
}

uint32_t number(sqlite3_stmt* statement, int column)
{
    return column < 0 ? 0u : uint32_t(sqlite3_column_int(statement, column));
}

sqlite3_stmt* prepare(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    return statement;
}

void readShapes(sqlite3* connection, std::vector<QxMapShapeRecord>& shapes)
{
    shapes.clear();
    sqlite3_stmt* all = prepare(connection, "SELECT * FROM mapShapes");
    sqlite3_stmt* count = prepare(connection, "SELECT COUNT(*) FROM mapShapes");
    if (sqlite3_step(count) == SQLITE_ROW)
        shapes.reserve(size_t(sqlite3_column_int(count, 0)));
    sqlite3_finalize(count);
    // The auxiliary columns by their positions in the table, as the reader finds them.
    std::vector<std::string> names;
    sqlite3_stmt* schema = prepare(connection, "PRAGMA table_info(mapShapes);");
    const int nameColumn = columnIndex(schema, "name");
    while (sqlite3_step(schema) == SQLITE_ROW) {
        names.emplace_back();
        text(schema, nameColumn, names.back());
    }
    sqlite3_finalize(schema);
    const int poiID = columnIndex(all, "poiID");
    const int auxNumber = names.size() > 2 ? columnIndex(all, names[2].c_str()) : -1;
    const int auxText = names.size() > 3 ? columnIndex(all, names[3].c_str()) : -1;
    const int reference = columnIndex(all, "spatialReference");
    while (sqlite3_step(all) == SQLITE_ROW) {
        shapes.emplace_back();
        QxMapShapeRecord& shape = shapes.back();
        text(all, poiID, shape.mPoiID);
        shape.mAuxNumber = number(all, auxNumber);
        text(all, auxText, shape.mAuxText);
        text(all, reference, shape.mSpatialReference);
    }
    sqlite3_finalize(all);
}

void rawRead(benchmark::State& state)
{
    const VenueDatabase& venue = VenueDatabase::get();
    sqlite3* connection = nullptr;
    if (!venue.error().empty() ||
        sqlite3_open_v2(venue.path().c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_exec(connection, "PRAGMA mmap_size=0; PRAGMA cell_size_check=ON;", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        state.SkipWithError(venue.error().empty() ? "cannot open the database" : venue.error().c_str());
        sqlite3_close(connection);
        return;
    }
    Read read;
    sqlite3_stmt* pois = prepare(connection, "SELECT * FROM pois");
    const int poiID = columnIndex(pois, "poiID");
    const int floorID = columnIndex(pois, "floorID");
    const int type = columnIndex(pois, "type");
    const int name = columnIndex(pois, "name");
    const int url = columnIndex(pois, "url");
    for (auto _ : state) {
        read.mPois.clear();
        sqlite3_reset(pois);
        while (sqlite3_step(pois) == SQLITE_ROW) {
            std::string id;
            text(pois, poiID, id);
            QxPoiDAO::Poi& poi = read.mPois[id];
            poi.mPoiID = id;
            poi.mFloorID = number(pois, floorID);
            poi.mType = int32_t(number(pois, type));
            text(pois, name, poi.mName);
            text(pois, url, poi.mUrl);
        }
        sqlite3_reset(pois);
        readShapes(connection, read.mShapes);
        benchmark::DoNotOptimize(read);
    }
    sqlite3_finalize(pois);
    sqlite3_close(connection);
    state.counters["places"] = double(read.mPois.size());
    state.counters["shapes"] = double(read.mShapes.size());
}

// The console table, then the two times and their ratio. Each side's time is the best of its repetitions:
// on a shared machine the other processes only ever add time.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const auto known = mMilliseconds.find(run.run_name.function_name);
            const double time = run.GetAdjustedRealTime();
            if (known == mMilliseconds.end() || time < known->second)
                mMilliseconds[run.run_name.function_name] = time;
        }
    }

    void printComparison() const
    {
        const auto find = [this](const std::string& name) {
            const auto found = mMilliseconds.find(name);
            return found == mMilliseconds.end() ? 0.0 : found->second;
        };
        const double readers = find("readersRead");
        const double raw = find("rawRead");
        std::printf("\nplaces and shapes of %u floors x %u rooms: readers %.3f ms, raw %.3f ms (best of each), "
                    "readers / raw %.2f\n",
                    mscFloors, mscRoomsPerFloor, readers, raw, raw > 0 ? readers / raw : 0.0);
    }

private:
    std::map<std::string, double> mMilliseconds;
};

} // namespace

BENCHMARK(readersRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(rawRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
