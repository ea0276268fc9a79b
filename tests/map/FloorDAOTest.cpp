/*
 * Checks the floor lookups by ID, by name and by height, and the reading of the whole table into a
 * caller's map. Floors are keyed by ID, so a repeated ID replaces the earlier row, and a repeated
 * name leads to the later floor. Lookups that find nothing report false and leave the caller's
 * values alone, which the tests show by presetting them. Looking for one floor and collecting the
 * IDs of the floors at a height differ when no height is given.
 */
#include "map/MapTableDatabase.h"

#include "mapdata/QxFloorDAO.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Floors 1 and 2 meet at 4; floor 7 overlaps floor 2; a repeated ID and a repeated name: the last row wins.
const char* const mscFloors = R"(
CREATE TABLE floors (ID INTEGER, datasetID INTEGER, name TEXT, zmin REAL, zmax REAL);
INSERT INTO floors VALUES (2, 1, 'old first', 100, 200);
INSERT INTO floors VALUES (1, 1, 'ground', 0, 4);
INSERT INTO floors VALUES (2, 1, 'first', 4, 8);
INSERT INTO floors VALUES (7, 1, 'mezzanine', 6, 10);
INSERT INTO floors VALUES (9, 1, 'ground', -4, 0);
)";

// The set starts empty, so what it holds comes from this call alone; the lookup's own result goes
// to the caller through answer.
std::set<int32_t> floorIDsForHeight(QxFloorDAO& floors, double z, bool& answer)
{
    std::set<int32_t> ids;
    answer = floors.getFloorIDsForHeight(z, ids);
    return ids;
}

} // namespace

TEST(FloorDAO, LooksFloorsUpByIDAndNameWithTheLastRowWinning)
{
    MapTableDatabase database(mscFloors);
    QxFloorDAO floors(database.get());

    // Five rows give four floors, as ID 2 is there twice. Its later row, 4 to 8, replaces the one
    // from 100 to 200.
    EXPECT_EQ(floors.getFloorCount(), 4);
    QxFloorDAO::Floor floor;
    ASSERT_TRUE(floors.getFloorByID(2, floor));
    EXPECT_EQ(floor.mName, "first");
    EXPECT_FLOAT_EQ(floor.mZMin, 4.0f);
    EXPECT_FLOAT_EQ(floor.mZMax, 8.0f);

    // Floors 1 and 9 are both called "ground". The name leads to 9, the later row, while ID 1
    // still gives its own floor.
    ASSERT_TRUE(floors.getFloorByName("ground", floor));
    EXPECT_EQ(floor.mID, 9);
    std::string name;
    ASSERT_TRUE(floors.getFloorName(1, name));
    EXPECT_EQ(name, "ground");

    float zmin = 0.0f;
    float zmax = 0.0f;
    ASSERT_TRUE(floors.getHeightRangeByName("mezzanine", zmin, zmax));
    EXPECT_FLOAT_EQ(zmin, 6.0f);
    EXPECT_FLOAT_EQ(zmax, 10.0f);
    ASSERT_TRUE(floors.getHeightRangeByID(1, zmin, zmax));
    EXPECT_FLOAT_EQ(zmax, 4.0f);

    // IDs are added to the caller's set without clearing it, so 42 stays.
    std::set<int32_t> ids = {42};
    EXPECT_TRUE(floors.getFloorIDs(ids));
    EXPECT_EQ(ids, (std::set<int32_t>{1, 2, 7, 9, 42}));
}

TEST(FloorDAO, MissingFloorsLeaveEveryOutputAsItWas)
{
    MapTableDatabase database(mscFloors);
    QxFloorDAO floors(database.get());

    QxFloorDAO::Floor floor;
    floor.mID = 55;
    floor.mName = "kept";
    EXPECT_FALSE(floors.getFloorByID(3, floor));
    EXPECT_FALSE(floors.getFloorByName("attic", floor));
    // Differs from the stored "first" only in its capital: names are matched with their case.
    EXPECT_FALSE(floors.getFloorByName("First", floor));
    EXPECT_EQ(floor.mID, 55);
    EXPECT_EQ(floor.mName, "kept");

    std::string name = "kept";
    EXPECT_FALSE(floors.getFloorName(3, name));
    EXPECT_EQ(name, "kept");
    // Neither value is a bound of a floor in the table, so a write by a failed lookup would show.
    float zmin = -1.0f;
    float zmax = -2.0f;
    EXPECT_FALSE(floors.getHeightRangeByName("attic", zmin, zmax));
    EXPECT_FALSE(floors.getHeightRangeByID(3, zmin, zmax));
    EXPECT_EQ(zmin, -1.0f);
    EXPECT_EQ(zmax, -2.0f);
}

TEST(FloorDAO, AFloorContainsTheHeightsStrictlyBetweenItsBounds)
{
    MapTableDatabase database(mscFloors);
    QxFloorDAO floors(database.get());

    struct Case
    {
        double z;
        bool found;
        int32_t floorID;
        // The IDs expected from the lookup that collects floors. It can be empty although found is
        // true: that happens for mscNoHeight.
        std::set<int32_t> containing;
    };
    // For 7 the set holds floor 2 (4 to 8) and floor 7 (6 to 10), and the single lookup takes 2.
    // At 9.5 floor 2 has ended, so only 7 is left.
    const Case cases[] = {
        {2.0, true, 1, {1}},
        {0.0, false, 0, {}},                           // the top of floor 9 and the bottom of floor 1
        {4.0, false, 0, {}},                           // between floors 1 and 2
        {7.0, true, 2, {2, 7}},                        // overlapping floors: the lower ID answers
        {9.5, true, 7, {7}},                           //
        {500.0, false, 0, {}},                         //
        {QxFloorDAO::mscNoHeight, true, 1, {}},        // "no height": the first floor
        {QxFloorDAO::mscNoHeight + 1e-9, false, 0, {}} // only the exact value means "no height"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        QxFloorDAO::Floor floor;
        // No floor has the ID -1, so it still stands after a miss.
        floor.mID = -1;
        EXPECT_EQ(floors.getFloorForHeight(c.z, floor), c.found);
        EXPECT_EQ(floor.mID, c.found ? c.floorID : -1);
        bool answer = false;
        // Collecting floors gives mscNoHeight no special meaning: it is a height outside the
        // floors, so the set is empty and the answer false, while the single lookup gives floor 1.
        EXPECT_EQ(floorIDsForHeight(floors, c.z, answer), c.containing);
        EXPECT_EQ(answer, !c.containing.empty());
    }
}

TEST(FloorDAO, ReadFloorsReadsTheTableAgainIntoTheCallersMap)
{
    MapTableDatabase database(mscFloors);
    QxFloorDAO floors(database.get());
    std::map<uint32_t, QxFloorDAO::Floor> out;
    out[2].mName = "replaced";
    out[30].mName = "kept";

    // Merges by ID: entry 2 is overwritten, 30 is kept, and 1, 7 and 9 are added, which makes
    // five.
    floors.readFloors(out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[2].mName, "first");
    EXPECT_EQ(out[2].mID, 2);
    EXPECT_FLOAT_EQ(out[9].mZMin, -4.0f);
    EXPECT_EQ(out[30].mName, "kept");

    // Reading again writes the same IDs, so the map does not grow.
    floors.readFloors(out);
    EXPECT_EQ(out.size(), 5u);
}

TEST(FloorDAO, TablesThatCannotGiveFloorsReadCleanly)
{
    struct Case
    {
        const char* what;
        const char* sql;
        // Floors expected, not rows: the two rows with wrong columns both read as ID 0 and become
        // one floor.
        int32_t count;
    };
    const Case cases[] = {
        {"no floors table", "CREATE TABLE pois (poiID TEXT);", 0},
        {"empty table", "CREATE TABLE floors (ID INTEGER, name TEXT, zmin REAL, zmax REAL);", 0},
        {"wrong columns", "CREATE TABLE floors (a, b); INSERT INTO floors VALUES ('x', 'y'), (3, 4);", 1},
        {"NULL values",
         "CREATE TABLE floors (ID, name, zmin, zmax); INSERT INTO floors VALUES (NULL, NULL, NULL, 5);", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapTableDatabase database(c.sql);
        QxFloorDAO floors(database.get());
        EXPECT_EQ(floors.getFloorCount(), c.count);
        QxFloorDAO::Floor floor;
        floor.mName = "kept";
        const bool found = floors.getFloorByID(0, floor);
        EXPECT_EQ(found, c.count > 0);
        // A row without values is floor 0 without name, with heights 0 where none is given.
        EXPECT_EQ(floor.mName, found ? "" : "kept");
        // Only the lower bound is checked, as the row of NULL values does give an upper one, 5.
        // After a miss the heights were not filled in at all.
        if (found) {
            EXPECT_EQ(floor.mZMin, 0.0f);
        }
        // Without a height the first floor answers, even one with ID 0 and no name, so this
        // succeeds whenever there is a floor.
        EXPECT_EQ(floors.getFloorForHeight(QxFloorDAO::mscNoHeight, floor), c.count > 0);
        std::map<uint32_t, QxFloorDAO::Floor> out;
        floors.readFloors(out);
        EXPECT_EQ(out.size(), size_t(c.count));
    }

    // A null database counts as one without floors.
    QxFloorDAO withoutDatabase(nullptr);
    EXPECT_EQ(withoutDatabase.getFloorCount(), 0);
}
