/*
 * Runs the two versions of QxPointDAOImpl through the common QxPointDAO interface and checks that
 * they read a points table alike. Rows go into a map keyed by ID, where a later row replaces an
 * earlier one and entries with other IDs stay. NULL values and missing columns become defaults,
 * while a missing table or database makes the read fail.
 */
#include "map/MapTableDatabase.h"

#include "foundation/QxMetricSRS.h"
#include "mapdata/QxPointDAOImpl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

const char* const mscPoints = R"(
CREATE TABLE points (ID INTEGER, poiID TEXT, x REAL, y REAL, height REAL, headingInDegrees REAL, extra TEXT);
INSERT INTO points VALUES (1, 'A', 1.5, 2.5, 3.5, 90, 'x');
INSERT INTO points VALUES (2, 'B', 10, 20, 30, -45, 'y');
INSERT INTO points VALUES (1, 'A2', 4, 5, 6, 180, 'z');
INSERT INTO points VALUES (NULL, 'N', NULL, NULL, NULL, NULL, NULL);
)";

// The version is a template argument, so it has to be chosen by a branch here; any version other
// than 0 gives the reader for version 1.
std::unique_ptr<QxPointDAO> makeReader(unsigned version, QxSQLiteDatabase* database)
{
    if (version == 0)
        return std::make_unique<QxPointDAOImpl<0u>>(database);
    return std::make_unique<QxPointDAOImpl<1u>>(database);
}

} // namespace

TEST(PointDAO, BothVersionsReadTheRowsByIDWithTheLaterRowWinning)
{
    MapTableDatabase database(mscPoints);
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs(new QxEngine::QxMetricSRS());
    for (unsigned version : {0u, 1u}) {
        SCOPED_TRACE(version);
        std::unique_ptr<QxPointDAO> reader = makeReader(version, database.get());
        EXPECT_TRUE(reader->isValid());

        // The rows have IDs 1, 2, 1 and NULL, which make the keys 0, 1 and 2. Key 2 is already
        // taken and gets replaced, and key 7 has no row and stays, so four entries remain.
        std::map<uint32_t, QxPointDAO::Point> points;
        points[2].mPoiID = "replaced";
        points[7].mPoiID = "kept";
        ASSERT_TRUE(reader->getPoints(points, srs));
        ASSERT_EQ(points.size(), 4u);

        const QxPointDAO::Point& first = points[1];
        EXPECT_EQ(first.mID, 1u);
        EXPECT_EQ(first.mPoiID, "A2");
        EXPECT_EQ(first.mPosition.mXOrLongitude, 4.0);
        EXPECT_EQ(first.mPosition.mYOrLatitude, 5.0);
        EXPECT_EQ(first.mPosition.mZOrAltitude, 6.0);
        EXPECT_EQ(first.mHeadingInDegrees, 180.0);
        // The position must carry the very system object passed in, not an equal one.
        EXPECT_EQ(first.mPosition.mSRS.get(), srs.get());
        EXPECT_EQ(points[2].mPoiID, "B");
        EXPECT_EQ(points[2].mHeadingInDegrees, -45.0);
        EXPECT_EQ(points[0].mPoiID, "N") << "a NULL ID is ID 0";
        EXPECT_EQ(points[0].mPosition.mXOrLongitude, 0.0);
        EXPECT_EQ(points[7].mPoiID, "kept");
    }
}

TEST(PointDAO, TablesThatCannotGivePointsReadCleanly)
{
    MapTableDatabase database("CREATE TABLE pois (a);");
    std::map<uint32_t, QxPointDAO::Point> points;
    points[3].mPoiID = "kept";
    for (unsigned version : {0u, 1u}) {
        std::unique_ptr<QxPointDAO> reader = makeReader(version, database.get());
        EXPECT_FALSE(reader->getPoints(points, nullptr));
        EXPECT_FALSE(makeReader(version, nullptr)->getPoints(points, nullptr));
    }
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[3].mPoiID, "kept");

    // Without an ID column both rows read as ID 0, so they fall on one entry. The read still
    // succeeds, because the table itself exists.
    MapTableDatabase wrongColumns("CREATE TABLE points (a, b); INSERT INTO points VALUES (1, 2), (3, 4);");
    QxPointDAOImpl<0u> reader(wrongColumns.get());
    std::map<uint32_t, QxPointDAO::Point> defaults;
    EXPECT_TRUE(reader.getPoints(defaults, nullptr));
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].mPoiID, "");
    EXPECT_EQ(defaults[0].mPosition.mXOrLongitude, 0.0);
}
