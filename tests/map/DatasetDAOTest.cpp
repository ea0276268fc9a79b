/*
 * Checks how datasets are found by name and by height in a map database written from SQL text. The
 * datasets table holds no heights: they come from the floors that refer to a dataset, so one
 * without floors cannot be found. Height lookups depend on whether an earlier one has succeeded,
 * so the order of the calls within a test matters.
 */
#include "map/MapTableDatabase.h"

#include "foundation/QxPosition.h"
#include "mapdata/QxDatasetDAO.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "annex" overlaps "main" from 8 to 10; "empty" has no floors.
const char* const mscDatasets = R"(
CREATE TABLE datasets (ID INTEGER, name TEXT);
INSERT INTO datasets VALUES (1, 'main');
INSERT INTO datasets VALUES (2, 'empty');
INSERT INTO datasets VALUES (3, 'annex');
INSERT INTO datasets VALUES (3, 'annex copy');
CREATE TABLE floors (ID INTEGER, datasetID INTEGER, name TEXT, zmin REAL, zmax REAL);
INSERT INTO floors VALUES (10, 1, 'ground', 0, 10);
INSERT INTO floors VALUES (11, 1, 'first', 10, 20);
INSERT INTO floors VALUES (30, 3, 'annex floor', 8, 30);
)";

// Gives the name found at a height, or "none". The preset name checks both outcomes: a hit has to
// overwrite it and a miss has to leave it alone. The x and y are arbitrary, as the tables hold
// only heights.
std::string datasetAt(QxDatasetDAO& datasets, double z)
{
    QxDatasetDAO::Dataset dataset;
    dataset.mName = "none";
    const bool found = datasets.getDatasetForPosition(QxEngine::QxPosition(5.0, 6.0, z), dataset);
    EXPECT_EQ(found, dataset.mName != "none") << z;
    return dataset.mName;
}

} // namespace

TEST(DatasetDAO, ADatasetHasTheHeightsOfItsFirstFloor)
{
    MapTableDatabase database(mscDatasets);
    QxDatasetDAO datasets(database.get());

    QxDatasetDAO::Dataset dataset;
    // "main" has floors from 0 to 10 and from 10 to 20; its range is that of the first alone, not
    // 0 to 20.
    ASSERT_TRUE(datasets.getDataset("main", dataset));
    EXPECT_EQ(dataset.mID, 1u);
    EXPECT_EQ(dataset.mName, "main");
    EXPECT_FLOAT_EQ(dataset.mZMin, 0.0f);
    EXPECT_FLOAT_EQ(dataset.mZMax, 10.0f);
    // Four rows but three IDs: the repeated 3 counts once, and "empty" counts although it cannot
    // be looked up.
    EXPECT_EQ(datasets.getDatasetCount(), 3u);

    // "empty" is in the table but has no floor, "MAIN" differs only in case, and the last would
    // match any row if it were read as SQL instead of as a name.
    for (const char* name : {"empty", "missing", "MAIN", "x' OR '1'='1"}) {
        dataset.mName = "kept";
        EXPECT_FALSE(datasets.getDataset(name, dataset)) << name;
        EXPECT_EQ(dataset.mName, "kept");
        float zmin = -1.0f;
        float zmax = -2.0f;
        EXPECT_FALSE(datasets.getHeightRange(name, zmin, zmax));
        EXPECT_EQ(zmin, -1.0f);
        EXPECT_EQ(zmax, -2.0f);
    }
    float zmin = -1.0f;
    float zmax = -2.0f;
    ASSERT_TRUE(datasets.getHeightRange("annex", zmin, zmax));
    EXPECT_FLOAT_EQ(zmin, 8.0f);
    EXPECT_FLOAT_EQ(zmax, 30.0f);
}

TEST(DatasetDAO, HeightLookupsAnswerTheFirstDatasetAndRememberTheLastHit)
{
    MapTableDatabase database(mscDatasets);
    QxDatasetDAO datasets(database.get());

    EXPECT_EQ(datasetAt(datasets, -99999.0), "main") << "no height yet: the first dataset";
    EXPECT_EQ(datasetAt(datasets, 25.0), "annex");
    EXPECT_EQ(datasetAt(datasets, 25.0), "annex");
    // 9 lies in "main" (0 to 10) and in "annex" (8 to 30). The last hit was "annex", yet "main"
    // answers, so remembering a hit must not override the table order.
    EXPECT_EQ(datasetAt(datasets, 9.0), "main") << "overlapping datasets: the first in table order";
    EXPECT_EQ(datasetAt(datasets, 30.0), "none") << "bounds are not contained";
    EXPECT_EQ(datasetAt(datasets, 9.0), "main");
    // The second floor of "main" spans 10 to 20, but only its first floor counts, which leaves 12
    // to "annex".
    EXPECT_EQ(datasetAt(datasets, 12.0), "annex");
    EXPECT_EQ(datasetAt(datasets, 12.0), "annex");
    EXPECT_EQ(datasetAt(datasets, -99999.0), "none") << "after a hit, \"no height\" is a height like any other";
}

TEST(DatasetDAO, TablesWithoutTheColumnsReadCleanly)
{
    // The second text has a row in each table but none of the expected columns; such rows must not
    // turn into a dataset without a name.
    for (const char* sql :
         {"CREATE TABLE other (x);", "CREATE TABLE datasets (a, b); INSERT INTO datasets VALUES (1, 2);"
                                     "CREATE TABLE floors (c); INSERT INTO floors VALUES (3);"}) {
        SCOPED_TRACE(sql);
        MapTableDatabase database(sql);
        QxDatasetDAO datasets(database.get());
        QxDatasetDAO::Dataset dataset;
        EXPECT_FALSE(datasets.getDataset("", dataset));
        EXPECT_EQ(datasets.getDatasetCount(), 0u);
        EXPECT_EQ(datasetAt(datasets, -99999.0), "none");
    }
    // A null database is accepted and answers like one without datasets.
    QxDatasetDAO withoutDatabase(nullptr);
    EXPECT_EQ(withoutDatabase.getDatasetCount(), 0u);
    EXPECT_EQ(datasetAt(withoutDatabase, 1.0), "none");
}
