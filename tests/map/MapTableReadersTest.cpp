/*
 * Makes seven map table readers on a database object whose open has failed and calls their
 * lookups, bulk reads and counts. Lookups and bulk reads must return false and counts 0, so a
 * caller can use a reader without first checking that the database opened. The whole sequence runs
 * once for each of two kinds of damage, with new objects each time.
 */
#include "foundation/QxPosition.h"
#include "map/SqlImage.h"
#include "mapdata/QxDatasetDAO.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxMapLabelBBDAOV4.h"
#include "mapdata/QxMapLabelBBRecordV3.h"
#include "mapdata/QxMemoryVfs.h"
#include "mapdata/QxPoiDAO.h"
#include "mapdata/QxPointDAOImpl.h"
#include "mapdata/QxPolygonDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxViewpointDAO.h"
#include "scene/QxIViewPoint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// A downloaded map database that is damaged does not open; the readers made on it must still answer, with
// nothing found and every output as it was.
TEST(MapTableReaders, ReadersOnADatabaseThatDidNotOpenFindNothing)
{
    // Registers the in-memory file system first, so that the failed opens below come from the
    // bytes and not from a missing file system.
    ASSERT_EQ(spmemvfs_env_init(), SQLITE_OK);
    const std::string sound = sqlImageBytes("CREATE TABLE pois (poiID TEXT, floorID INTEGER);"
                                            "INSERT INTO pois VALUES ('P1', 1);");
    // The first image keeps a valid SQLite header but loses half of its bytes; the second is one
    // repeated byte and has no header at all.
    for (const std::string& bytes : {sound.substr(0, sound.size() / 2), std::string(4096, '\x5a')}) {
        QxSQLiteDatabase database;
        // Stops the test if the open succeeds, since the checks below mean nothing on a working
        // database.
        ASSERT_FALSE(database.openFromBuffer(dataBufferOf(bytes).get(), QxSQLiteDatabase::eReadOnly));

        QxPoiDAO places(&database);
        QxPoiDAO::Poi poi;
        // A marker that would be lost if a failed lookup cleared or replaced the record.
        poi.mName = "kept";
        std::map<std::string, QxPoiDAO::Poi> pois;
        EXPECT_FALSE(places.getPoi("P1", poi));
        EXPECT_FALSE(places.getPoiForSpatialReference("a/b/c/1", poi));
        EXPECT_FALSE(places.getPois(pois));
        EXPECT_EQ(poi.mName, "kept");

        QxFloorDAO floors(&database);
        QxFloorDAO::Floor floor;
        EXPECT_EQ(floors.getFloorCount(), 0);
        EXPECT_FALSE(floors.getFloorForHeight(QxFloorDAO::mscNoHeight, floor));

        QxDatasetDAO datasets(&database);
        QxDatasetDAO::Dataset dataset;
        EXPECT_FALSE(datasets.getDatasetForPosition(QxEngine::QxPosition(), dataset));
        EXPECT_EQ(datasets.getDatasetCount(), 0u);

        QxViewpointDAO viewpoints(&database);
        QxEngine::QxIViewPoint viewpoint;
        EXPECT_FALSE(viewpoints.getViewpointForPlace("P1", viewpoint));
        EXPECT_EQ(viewpoints.getPlaceCount(), 0u);

        QxPolygonDAO polygons(&database, 1, 1);
        std::map<uint32_t, QxPolygonDAO::Polygon> outlines;
        EXPECT_FALSE(polygons.isValid());
        EXPECT_FALSE(polygons.readPolygons(outlines, nullptr));

        QxPointDAOImpl<1u> points(&database);
        std::map<uint32_t, QxPointDAO::Point> pointMap;
        EXPECT_FALSE(points.getPoints(pointMap, nullptr));

        QxMapLabelBBDAOV4 labels(&database);
        QxMapLabelBBRecordV3 box;
        EXPECT_FALSE(labels.getByPoiID("P1", box));
        EXPECT_EQ(labels.getCount(), 0);

        // Checked once at the end, after all three bulk reads have had their chance to add
        // entries.
        EXPECT_TRUE(pois.empty() && outlines.empty() && pointMap.empty());
    }
}
