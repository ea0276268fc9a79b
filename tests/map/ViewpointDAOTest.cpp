/*
 * Exercises the lookup of stored viewpoints by place ID and by viewpoint ID, and the count of
 * places, against small SQLite databases built from SQL text. Each lookup returns a flag and fills
 * a viewpoint the caller passes in, so the tests fill that viewpoint with marker values first and
 * then check both results. A row that is found overwrites the markers even when the flag is false;
 * a row that is not found leaves them alone. The same expectations run over both table layouts,
 * and then over missing columns, missing tables and a null database.
 */
#include "map/MapTableDatabase.h"

#include "foundation/QxMetricSRS.h"
#include "mapdata/QxViewpointDAO.h"
#include "scene/QxIViewPoint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// P2 appears twice, so four rows hold three distinct IDs; the place count is expected to be 3, not
// 4.
const char* const mscPlaces = R"(
CREATE TABLE pois (poiID TEXT, floorID INTEGER, name TEXT);
INSERT INTO pois VALUES ('P1', 1, 'a'), ('P2', 1, 'b'), ('P2', 1, 'c'), ('P3', 2, NULL);
)";

// The two layouts of the table: angles in radians, then in degrees. The column between pitch and heading is
// not read.
const char* const mscViewpointsV0 = R"(
CREATE TABLE viewpoints (ID INTEGER, poiID TEXT, x REAL, y REAL, z REAL, pitch REAL, roll REAL, heading REAL,
                         isForMap INTEGER);
INSERT INTO viewpoints VALUES (1, 'P1', 10.5, 20.25, 30, -0.5, 99, 1.0, 1);
INSERT INTO viewpoints VALUES (2, 'P2', 1, 2, 3, 4, 5, 6, 0);
INSERT INTO viewpoints VALUES (3, '1', 7, 8, 9, 10, 11, 12, 1);
INSERT INTO viewpoints VALUES (4, 'P3', NULL, NULL, NULL, NULL, NULL, NULL, 1);
)";
// The rows equal those of the first layout, so one set of expectations serves both: row 1's pitch
// must come back as -0.5 either way, with no conversion between units.
const char* const mscViewpointsV1 = R"(
CREATE TABLE viewpoints (ID INTEGER, poiID TEXT, x REAL, y REAL, z REAL, pitchInDegrees REAL, roll REAL,
                         headingInDegrees REAL, isForMap INTEGER);
INSERT INTO viewpoints VALUES (1, 'P1', 10.5, 20.25, 30, -0.5, 99, 1.0, 1);
INSERT INTO viewpoints VALUES (2, 'P2', 1, 2, 3, 4, 5, 6, 0);
INSERT INTO viewpoints VALUES (3, '1', 7, 8, 9, 10, 11, 12, 1);
INSERT INTO viewpoints VALUES (4, 'P3', NULL, NULL, NULL, NULL, NULL, NULL, 1);
)";

// None of these values occurs in a test row, and none is 0, which is what a NULL column reads as.
// An untouched viewpoint can therefore be told from one that was read.
QxEngine::QxIViewPoint marked()
{
    QxEngine::QxIViewPoint viewpoint;
    viewpoint.mPosition = QxEngine::QxPosition(-1.0, -2.0, -3.0, new QxEngine::QxMetricSRS());
    viewpoint.mHeading = -4.0;
    viewpoint.mPitch = -5.0;
    return viewpoint;
}

void expectMarked(const QxEngine::QxIViewPoint& viewpoint)
{
    EXPECT_EQ(viewpoint.mPosition.mXOrLongitude, -1.0);
    EXPECT_EQ(viewpoint.mPosition.mZOrAltitude, -3.0);
    EXPECT_EQ(viewpoint.mHeading, -4.0);
    EXPECT_EQ(viewpoint.mPitch, -5.0);
}

} // namespace

TEST(ViewpointDAO, ReadsBothTableLayoutsWithTheAnglesAsStored)
{
    for (const char* viewpoints : {mscViewpointsV0, mscViewpointsV1}) {
        MapTableDatabase database(std::string(mscPlaces) + viewpoints);
        QxViewpointDAO reader(database.get());

        QxEngine::QxIViewPoint viewpoint = marked();
        const QxEngine::QxSRS* srs = viewpoint.mPosition.mSRS.get();
        ASSERT_TRUE(reader.getViewpointForPlace("P1", viewpoint));
        EXPECT_EQ(viewpoint.mPosition.mXOrLongitude, 10.5);
        EXPECT_EQ(viewpoint.mPosition.mYOrLatitude, 20.25);
        EXPECT_EQ(viewpoint.mPosition.mZOrAltitude, 30.0);
        EXPECT_EQ(viewpoint.mPitch, -0.5);
        EXPECT_EQ(viewpoint.mHeading, 1.0);
        EXPECT_EQ(viewpoint.mPosition.mSRS.get(), srs) << "the reference system stays the caller's";

        viewpoint = marked();
        // Selects by the ID column: row 3 has x = 7. Its heading of 12 follows a roll of 11, so a
        // reader that took the wrong column would show here.
        ASSERT_TRUE(reader.getViewpoint(3, viewpoint));
        EXPECT_EQ(viewpoint.mPosition.mXOrLongitude, 7.0);
        EXPECT_EQ(viewpoint.mHeading, 12.0);

        viewpoint = marked();
        // Row 2 has isForMap = 0, so callers must go by the returned flag and not by whether the
        // viewpoint changed.
        EXPECT_FALSE(reader.getViewpointForPlace("P2", viewpoint)) << "not meant for the map";
        EXPECT_EQ(viewpoint.mPosition.mXOrLongitude, 1.0) << "but read all the same";
        EXPECT_EQ(viewpoint.mHeading, 6.0);

        viewpoint = marked();
        ASSERT_TRUE(reader.getViewpointForPlace("P3", viewpoint));
        EXPECT_EQ(viewpoint.mPosition.mXOrLongitude, 0.0);
        EXPECT_EQ(viewpoint.mPitch, 0.0);

        // The lower-case "p1" must not match 'P1': place IDs are compared with regard to case.
        for (const char* missing : {"P9", "p1", ""}) {
            viewpoint = marked();
            EXPECT_FALSE(reader.getViewpointForPlace(missing, viewpoint));
            expectMarked(viewpoint);
        }
        EXPECT_FALSE(reader.getViewpoint(99, viewpoint));
        expectMarked(viewpoint);
        EXPECT_EQ(reader.getPlaceCount(), 3u);
    }
}

TEST(ViewpointDAO, HostilePlaceIDsFindNothingAndChangeNothing)
{
    // Opened for writing so that a text executed as SQL could really alter the tables; this gives
    // the row counts at the end their meaning.
    MapTableDatabase database(std::string(mscPlaces) + mscViewpointsV1, QxSQLiteDatabase::eReadWrite);
    QxViewpointDAO reader(database.get());

    for (const char* text : mscHostileTexts) {
        QxEngine::QxIViewPoint viewpoint = marked();
        EXPECT_FALSE(reader.getViewpointForPlace(text, viewpoint)) << text;
        expectMarked(viewpoint);
    }
    EXPECT_EQ(database.rowCount("pois"), 4);
    EXPECT_EQ(database.rowCount("viewpoints"), 4);
}

TEST(ViewpointDAO, TablesWithoutTheColumnsReadCleanly)
{
    // The row for P1 exists but has no position, angle or isForMap columns, so the markers are
    // replaced by zeros and the 5 in the unrelated column is not picked up.
    MapTableDatabase database("CREATE TABLE viewpoints (ID, poiID, a); INSERT INTO viewpoints VALUES (1, 'P1', 5);"
                              "CREATE TABLE pois (a);");
    QxViewpointDAO reader(database.get());

    QxEngine::QxIViewPoint viewpoint = marked();
    EXPECT_FALSE(reader.getViewpointForPlace("P1", viewpoint)) << "isForMap reads as 0";
    EXPECT_EQ(viewpoint.mPosition.mXOrLongitude, 0.0);
    EXPECT_EQ(viewpoint.mHeading, 0.0);
    EXPECT_EQ(reader.getPlaceCount(), 0u);

    MapTableDatabase noTables("CREATE TABLE other (x);");
    QxViewpointDAO withoutTables(noTables.get());
    // Set once for both lookups, since neither may write to it when the table does not exist.
    viewpoint = marked();
    EXPECT_FALSE(withoutTables.getViewpointForPlace("P1", viewpoint));
    EXPECT_FALSE(withoutTables.getViewpoint(1, viewpoint));
    expectMarked(viewpoint);
    EXPECT_EQ(withoutTables.getPlaceCount(), 0u);

    QxViewpointDAO withoutDatabase(nullptr);
    EXPECT_FALSE(withoutDatabase.getViewpoint(1, viewpoint));
    EXPECT_EQ(withoutDatabase.getPlaceCount(), 0u);
}
