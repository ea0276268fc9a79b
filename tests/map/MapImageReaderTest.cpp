/*
 * Runs the three layouts of map image readers against small databases written as SQL and compares
 * the records as text. A reader is made on a fixture's database, fills records through its own
 * queries or from a statement of the caller's, and `describe` turns the result into one string per
 * record. The tests cover finding columns by name, defaults for absent ones, prefix and
 * single-image lookups, conversion between layouts and interleaved statements. Lookups that find
 * nothing must leave the caller's record alone, which is checked with a record marked beforehand.
 */
#include "MapTestDatabase.h"

#include "mapdata/QxMapImageColumns.h"
#include "mapdata/QxMapImageDAO.h"
#include "mapdata/QxMapImageDAOV1.h"
#include "mapdata/QxMapImageDAOV2.h"
#include "mapdata/QxMapImageRecord.h"
#include "mapdata/QxMapImageRecordV1.h"
#include "mapdata/QxMapImageRecordV2.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The places' "type" and "floorID" share their names with image columns.
const char* const sPois = "CREATE TABLE pois(poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);"
                          "INSERT INTO pois VALUES('B1-01', 40, 7, 'Bakery', '');"
                          "INSERT INTO pois VALUES('B1-02', 40, 7, 'Books', '');";

// Three details are used by the tests: image 2 has a NULL altitude, images 1 and 3 share the name
// 'bakery', and image 3's place 'C2-01' has no row in `pois`.
const std::string sImages0 =
    std::string(sPois) +
    "CREATE TABLE mapImages(ID INTEGER PRIMARY KEY, poiID TEXT, datasetID INTEGER, lod INTEGER, type TEXT,"
    " imageName TEXT, centerX REAL, centerY REAL, altitude REAL, width REAL, height REAL);"
    "INSERT INTO mapImages VALUES(1, 'B1-01', 3, 0, 'logo', 'bakery', 10.5, 20.25, 2.0, 4.0, 3.0);"
    "INSERT INTO mapImages VALUES(2, 'B1-02', 3, 1, 'icon', 'books', -5.0, 7.5, NULL, 1.0, 1.5);"
    "INSERT INTO mapImages VALUES(3, 'C2-01', 4, 0, 'logo', 'bakery', 0.0, 1.0, 1.5, 2.0, 2.0);";

// Layout 1 with its columns in another order than the record's: they are found by name.
const std::string sImages1 =
    std::string(sPois) +
    "CREATE TABLE mapImages(name TEXT, angleInDegrees REAL, height REAL, width REAL, altitude REAL, centerY REAL,"
    " centerX REAL, imageName TEXT, type TEXT, lod INTEGER, datasetID INTEGER, poiID TEXT, ID INTEGER);"
    "INSERT INTO mapImages VALUES('Level 2', 30.0, 3.0, 4.0, 2.0, 20.25, 10.5, 'bakery', 'logo', 0, 3, 'B1-01', "
    "1);"
    "INSERT INTO mapImages VALUES(NULL, -45.5, 1.5, 1.0, 0.0, 7.5, -5.0, 'books', 'icon', 1, 3, 'B1-02', 2);";

// Layout 2; image 3's place is not in pois.
const std::string sImages2 =
    std::string(sPois) +
    "CREATE TABLE mapImages(ID INTEGER PRIMARY KEY, poiID TEXT, floorID INTEGER, lod INTEGER, type TEXT,"
    " imageName TEXT, centerX REAL, centerY REAL, altitude REAL, width REAL, height REAL, angleInDegrees REAL,"
    " datasetName TEXT, floorName TEXT);"
    "INSERT INTO mapImages VALUES(1, 'B1-01', 12, 0, 'logo', 'bakery', 10.5, 20.25, 2.0, 4.0, 3.0, 90.0, 'main',"
    " 'Level 1');"
    "INSERT INTO mapImages VALUES(2, 'B1-02', 12, 1, 'icon', 'books', -5.0, 7.5, 0.0, 1.0, 1.5, 0.0, 'main',"
    " 'Level 1');"
    "INSERT INTO mapImages VALUES(3, 'C2-01', 13, 0, 'logo', 'cafe', 0.0, 1.0, 1.5, 2.0, 2.0, 0.0, 'annex', '');";

// Formats the ten columns that all three layouts have in common. The second number is the dataset
// ID in layouts 0 and 1 and the floor ID in layout 2.
std::string shared(const std::string& poiID, uint32_t levelID, uint32_t lod, const std::string& type,
                   const std::string& imageName, float x, float y, float altitude, float width, float height)
{
    std::ostringstream text;
    text << poiID << "|" << levelID << "|" << lod << "|" << type << "|" << imageName << "|" << x << "|" << y << "|"
         << altitude << "|" << width << "|" << height;
    return text.str();
}

// One overload per record type, each adding what its layout has beyond the shared columns. The
// template for whole vectors picks among them by element type.
std::string describe(const QxMapImageRecord& r)
{
    return shared(r.mPoiID, r.mDatasetID, r.mLod, r.mType, r.mImageName, r.mCenterX, r.mCenterY, r.mAltitude,
                  r.mWidth, r.mHeight);
}

std::string describe(const QxMapImageRecordV1& r)
{
    std::ostringstream text;
    text << shared(r.mPoiID, r.mDatasetID, r.mLod, r.mType, r.mImageName, r.mCenterX, r.mCenterY, r.mAltitude,
                   r.mWidth, r.mHeight)
         << "|" << r.mAngle << "|" << r.mName;
    return text.str();
}

std::string describe(const QxMapImageRecordV2& r)
{
    std::ostringstream text;
    text << shared(r.mPoiID, r.mFloorID, r.mLod, r.mType, r.mImageName, r.mCenterX, r.mCenterY, r.mAltitude,
                   r.mWidth, r.mHeight)
         << "|" << r.mAngle << "|" << r.mDatasetName << "|" << r.mFloorName;
    return text.str();
}

// Gives strings rather than records, so a failed comparison prints readable rows and the record
// types need no equality operator.
template <typename Record> std::vector<std::string> describe(const std::vector<Record>& records)
{
    std::vector<std::string> described;
    for (const Record& record : records)
        described.push_back(describe(record));
    return described;
}

// Sets a place ID and a level of detail that no fixture contains. If a lookup that fails wrote to
// the record, these marks would change.
template <typename Record> Record untouched()
{
    Record record;
    record.mPoiID = "before";
    record.mLod = 99;
    return record;
}

// Every row through the reader's prefix query (the empty prefix), and the first row through a statement of
// the caller's.
template <typename Reader, typename Record>
void expectRows(const std::string& sql, const std::vector<std::string>& expected)
{
    // `expected` must list the rows in order and must not be empty, since its first entry is also
    // used for the caller's statement.
    MapTestDatabase fixture(sql);
    Reader reader(&fixture.database());
    std::vector<Record> records;
    EXPECT_TRUE(reader.getImagesByPlaceIDPrefix("", records));
    EXPECT_EQ(describe(records), expected);

    // Ordering by place ID makes 'B1-01' the first row in each of the fixtures, in line with
    // expected.front().
    std::unique_ptr<QxStatement> own(fixture->prepare("SELECT * FROM mapImages ORDER BY poiID"));
    ASSERT_TRUE(own);
    Record first;
    // readImage advances the statement itself, so it is called on a freshly prepared one, without
    // a step beforehand.
    EXPECT_TRUE(Reader::readImage(*own, first));
    EXPECT_EQ(describe(first), expected.front());
}

} // namespace

TEST(MapImageReader, EachLayoutReadsItsRecordsByColumnName)
{
    // Image 2's NULL altitude reads as 0.
    expectRows<QxMapImageDAO, QxMapImageRecord>(sImages0, {"B1-01|3|0|logo|bakery|10.5|20.25|2|4|3",
                                                           "B1-02|3|1|icon|books|-5|7.5|0|1|1.5",
                                                           "C2-01|4|0|logo|bakery|0|1|1.5|2|2"});
    // The second row's NULL name reads as an empty string, which leaves the text ending in a
    // separator.
    expectRows<QxMapImageDAOV1, QxMapImageRecordV1>(sImages1, {"B1-01|3|0|logo|bakery|10.5|20.25|2|4|3|30|Level 2",
                                                               "B1-02|3|1|icon|books|-5|7.5|0|1|1.5|-45.5|"});
    // Image 3 is included although its place is unknown: the prefix query does not depend on
    // `pois`, unlike the layout-2 lookups of a single image.
    expectRows<QxMapImageDAOV2, QxMapImageRecordV2>(sImages2,
                                                    {"B1-01|12|0|logo|bakery|10.5|20.25|2|4|3|90|main|Level 1",
                                                     "B1-02|12|1|icon|books|-5|7.5|0|1|1.5|0|main|Level 1",
                                                     "C2-01|13|0|logo|cafe|0|1|1.5|2|2|0|annex|"});
}

TEST(MapImageReader, MissingColumnsReadAsDefaults)
{
    // Only three of the layout's columns exist. The rest come out as 0 or empty, and the
    // additional column is ignored.
    MapTestDatabase fixture("CREATE TABLE mapImages(poiID TEXT, imageName TEXT, centerX REAL, extra TEXT);"
                            "INSERT INTO mapImages VALUES('B1-01', 'bakery', 1.5, 'x');");
    QxMapImageDAOV2 reader(&fixture.database());
    std::vector<QxMapImageRecordV2> records;
    EXPECT_TRUE(reader.getImagesByPlaceIDPrefix("B1", records));
    EXPECT_EQ(describe(records), std::vector<std::string>{"B1-01|0|0||bakery|1.5|0|0|0|0|0||"});
}

TEST(MapImageReader, TheCountIsOfDistinctImageNames)
{
    MapTestDatabase fixture(sImages0);
    QxMapImageDAO reader(&fixture.database());
    // Three images but two names, as 'bakery' occurs twice.
    EXPECT_EQ(reader.getNumberOfImages(), 2u);
    // Without a `mapImages` table the count is 0 rather than an error.
    MapTestDatabase without(sPois);
    QxMapImageDAO none(&without.database());
    EXPECT_EQ(none.getNumberOfImages(), 0u);
}

TEST(MapImageReader, PlaceIDPrefixesMatchExactlyAndAppend)
{
    // The IDs differ in case, contain an underscore or are NULL, so that each prefix below
    // separates exact matching from pattern matching.
    MapTestDatabase fixture(std::string(sPois) +
                            "CREATE TABLE mapImages(ID INTEGER PRIMARY KEY, poiID TEXT, imageName TEXT);"
                            "INSERT INTO mapImages VALUES(1, 'B1-01', 'a');"
                            "INSERT INTO mapImages VALUES(2, 'b1-02', 'b');"
                            "INSERT INTO mapImages VALUES(3, 'BX1', 'c');"
                            "INSERT INTO mapImages VALUES(4, 'B1-03', 'd');"
                            "INSERT INTO mapImages VALUES(5, 'B_1', 'e');"
                            "INSERT INTO mapImages VALUES(6, NULL, 'f');");
    QxMapImageDAOV1 reader(&fixture.database());
    struct Case
    {
        const char* prefix;
        std::vector<std::string> found;
    };
    // Upper and lower case are distinct, and '%' and '_' stand for themselves: "B_" finds 'B_1'
    // but not 'BX1'. The empty prefix finds every ID except the NULL one. The last prefix contains
    // SQL and has to be compared as plain text, finding nothing.
    const Case cases[] = {
        {"B1", {"kept", "B1-01", "B1-03"}},
        {"b1", {"kept", "b1-02"}},
        {"B_", {"kept", "B_1"}},
        {"%", {"kept"}},
        {"", {"kept", "B1-01", "b1-02", "BX1", "B1-03", "B_1"}},
        {"x'); DROP TABLE mapImages;--", {"kept"}},
    };
    for (const Case& c : cases) {
        // Starts with an entry to show that results are appended and the list is not cleared.
        // Finding nothing still counts as success.
        std::vector<std::string> placeIDs{"kept"};
        EXPECT_TRUE(reader.getPlaceIDsByPrefix(c.prefix, placeIDs)) << c.prefix;
        EXPECT_EQ(placeIDs, c.found) << c.prefix;
        // The one blank record plays the part of "kept", so both vectors must reach the same size.
        // For "B1" that is 1 + 2 = 3.
        std::vector<QxMapImageRecordV1> records(1);
        EXPECT_TRUE(reader.getImagesByPlaceIDPrefix(c.prefix, records)) << c.prefix;
        EXPECT_EQ(records.size(), c.found.size()) << c.prefix;
    }
    // All six rows are still there, so none of the prefixes was run as a statement.
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM mapImages"), "6");
}

TEST(MapImageReader, ByIDAndByPlaceFindTheFirstRowOrLeaveTheRecord)
{
    MapTestDatabase fixture(sImages0);
    QxMapImageDAO reader(&fixture.database());
    QxMapImageRecord record = untouched<QxMapImageRecord>();
    EXPECT_TRUE(reader.getImageByID(2, record));
    EXPECT_EQ(describe(record), "B1-02|3|1|icon|books|-5|7.5|0|1|1.5");
    // The record still holds image 2 from the call before. Dataset 4 shows that it was
    // overwritten.
    EXPECT_TRUE(reader.getImageByPlaceID("C2-01", record));
    EXPECT_EQ(record.mDatasetID, 4u);

    // A single-place lookup needs the whole ID in the right case: a prefix such as "C2" is not
    // enough. The strings with SQL in them are ordinary IDs that match nothing.
    for (const char* placeID : {"c2-01", "C2", "1 OR 1=1", "x'); DROP TABLE pois;--", "' OR '1'='1"}) {
        QxMapImageRecord kept = untouched<QxMapImageRecord>();
        EXPECT_FALSE(reader.getImageByPlaceID(placeID, kept)) << placeID;
        EXPECT_EQ(describe(kept), describe(untouched<QxMapImageRecord>())) << placeID;
    }
    QxMapImageRecord kept = untouched<QxMapImageRecord>();
    EXPECT_FALSE(reader.getImageByID(9, kept));
    EXPECT_EQ(describe(kept), describe(untouched<QxMapImageRecord>()));
    EXPECT_EQ(fixture.scalar("SELECT count(*) FROM pois"), "2");
}

TEST(MapImageReader, Layout2ByIDReadsTheImagesColumnsOfPlacedImagesOnly)
{
    MapTestDatabase fixture(sImages2);
    QxMapImageDAOV2 reader(&fixture.database());
    QxMapImageRecordV2 record = untouched<QxMapImageRecordV2>();
    // The joined place has a "type" (7) and a "floorID" (40) of its own.
    EXPECT_TRUE(reader.getImageByID(1, record));
    EXPECT_EQ(describe(record), "B1-01|12|0|logo|bakery|10.5|20.25|2|4|3|90|main|Level 1");
    // Marked again so that the values checked next can only come from the second lookup.
    record = untouched<QxMapImageRecordV2>();
    EXPECT_TRUE(reader.getImageByPlaceID("B1-02", record));
    EXPECT_EQ(record.mType, "icon");
    EXPECT_EQ(record.mFloorID, 12u);

    QxMapImageRecordV2 unplaced = untouched<QxMapImageRecordV2>();
    // Layout 2 looks for the image together with its place, and 'C2-01' is not in `pois`. Both
    // lookups fail and the marks stay.
    EXPECT_FALSE(reader.getImageByID(3, unplaced));
    EXPECT_FALSE(reader.getImageByPlaceID("C2-01", unplaced));
    EXPECT_EQ(describe(unplaced), describe(untouched<QxMapImageRecordV2>()));
    // The layout-0 form reads any image's shared columns; this layout has no dataset ID.
    QxMapImageRecord shared;
    // The record type selects the overload. This one needs no place and finds the image, but it
    // reads the dataset ID, a column this layout lacks, so the result is 0 and not the floor ID
    // 13.
    EXPECT_TRUE(reader.getImageByID(3, shared));
    EXPECT_EQ(describe(shared), "C2-01|0|0|logo|cafe|0|1|1.5|2|2");
}

TEST(MapImageReader, StatementsOfDifferentColumnOrdersReadAlternately)
{
    MapTestDatabase fixture(sImages1);
    QxMapImageDAOV1 reader(&fixture.database());
    // The label in front shifts every image column by one compared with a plain SELECT *, so
    // positions found for one statement would be wrong for the other.
    std::unique_ptr<QxStatement> joined(fixture->prepare(
        "SELECT pois.name AS label, mapImages.* FROM mapImages LEFT JOIN pois ON pois.poiID=mapImages.poiID"));
    ASSERT_TRUE(joined);
    // The positions are worked out once for this statement and reused for all its rows. They are
    // valid only for statements with the same column order.
    const QxMapImageColumns columns(*joined, QxMapImageColumns::eLayout1);
    std::vector<std::string> read;
    QxMapImageRecordV1 record;
    while (QxMapImageDAOV1::readImage(*joined, columns, record)) {
        read.push_back(describe(record));
        // A query of the reader's own, and one that fails to prepare, between two rows of the caller's.
        std::vector<QxMapImageRecordV1> own;
        // Runs in the middle of the caller's loop. It must neither move the caller's statement nor
        // disturb the positions found for it.
        EXPECT_TRUE(reader.getImagesByPlaceIDPrefix("B1-02", own));
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].mAngle, -45.5);
        // A statement that cannot be prepared gives null, and the loop has to carry on to the
        // second row all the same.
        EXPECT_EQ(fixture->prepare("SELECT * FROM missing"), nullptr);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"B1-01|3|0|logo|bakery|10.5|20.25|2|4|3|30|Level 2",
                                              "B1-02|3|1|icon|books|-5|7.5|0|1|1.5|-45.5|"}));
}

TEST(MapImageReader, RecordsConvertToTheLaterLayouts)
{
    QxMapImageRecord base;
    base.mPoiID = "B1-01";
    base.mDatasetID = 3;
    base.mLod = 1;
    base.mType = "logo";
    base.mImageName = "bakery";
    base.mCenterX = 1.5f;
    base.mCenterY = 2.5f;
    base.mAltitude = 3.5f;
    base.mWidth = 4.0f;
    base.mHeight = 5.0f;
    // The ten shared fields are copied, and what layout 0 lacks becomes 0 or empty. Going to
    // layout 2, the dataset ID 3 takes the place of the floor ID.
    QxMapImageRecordV1 v1(base);
    EXPECT_EQ(describe(v1), "B1-01|3|1|logo|bakery|1.5|2.5|3.5|4|5|0|");
    EXPECT_EQ(describe(QxMapImageRecordV2(base)), "B1-01|3|1|logo|bakery|1.5|2.5|3.5|4|5|0||");
    // Set after the first conversions, so that the last one has an angle and a name to carry over.
    // The name becomes the floor name, while the dataset name stays empty.
    v1.mAngle = 30.0;
    v1.mName = "Level 2";
    EXPECT_EQ(describe(QxMapImageRecordV2(v1)), "B1-01|3|1|logo|bakery|1.5|2.5|3.5|4|5|30||Level 2");
}

TEST(MapImageReader, ATableOfThatNameWithOtherColumnsReadsAsDefaults)
{
    MapTestDatabase fixture("CREATE TABLE mapImages(a INTEGER, b BLOB);"
                            "INSERT INTO mapImages VALUES(1, x'00ff');");
    QxMapImageDAOV2 reader(&fixture.database());
    std::vector<QxMapImageRecordV2> records;
    // The prefix query names poiID, which the table lacks.
    EXPECT_FALSE(reader.getImagesByPlaceIDPrefix("", records));
    QxMapImageRecordV2 record = untouched<QxMapImageRecordV2>();
    EXPECT_FALSE(reader.getImageByID(1, record));
    EXPECT_EQ(describe(record), describe(untouched<QxMapImageRecordV2>()));
    // The count needs the imageName column. Without it the result is 0, as for a missing table.
    EXPECT_EQ(reader.getNumberOfImages(), 0u);
    std::unique_ptr<QxStatement> all(fixture->prepare("SELECT * FROM mapImages"));
    ASSERT_TRUE(all);
    // Succeeds because there is a row, even though none of its columns is known. The marks
    // "before" and 99 are replaced by defaults: readImage sets every field, including those
    // without a column.
    EXPECT_TRUE(QxMapImageDAOV2::readImage(*all, record));
    EXPECT_EQ(describe(record), "|0|0|||0|0|0|0|0|0||");
}
