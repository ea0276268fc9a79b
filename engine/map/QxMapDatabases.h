#pragma once

#include "scene/QxSpatialTag.h"

#include <map>
#include <memory>
#include <string>

class QxBundleDatabase;
class QxFloorDAO;
class QxMapImageDAO;
class QxMapShapeDAO;
class QxSQLiteDatabase;

namespace QxApplication {
class QxApplicationImpl;
}

// The map module's data side: the map database of the current bundle (borrowed from the bundle database),
// its table versions, and one reader per table, chosen by the table's version and made on first demand.
// A table missing from `tableVersions`, or a database without that table, counts as version 0.
//
// The map data counts as loaded once a database is in use whose pois table can be queried; until then,
// and after unloadMapData, every reader factory answers null and makes nothing. A version that has no
// reader gives null too, and nothing is kept, so the next call looks again. A reader, once made, is kept
// until unloadMapData whatever later calls ask; the caller borrows it. Main thread only.
class QxMapDatabases
{
public:
    // The tags resolved through the viewer's tag map when the object is made.
    enum Tag
    {
        eSpatialLayoutTag = 0,
        eSpatialReferenceTag = 1,
        eLayerTag = 2,
        eQueryTag = 3,
        eNotifyPoiSelectedOnClickTag = 4,
        eTagCount = 5
    };

    // The application (not owned, not null) outlives the object; its viewer gives the tags and its bundle
    // database, as it is now, is the one this object uses.
    explicit QxMapDatabases(QxApplication::QxApplicationImpl* application);
    QxMapDatabases(const QxMapDatabases&) = delete;
    QxMapDatabases& operator=(const QxMapDatabases&) = delete;
    // Unloads first.
    ~QxMapDatabases();

    QxApplication::QxApplicationImpl* getApplication() const { return mApplication; }
    QxBundleDatabase* getBundleDatabase() const { return mBundleDatabase; }
    const QxSpatialTag& getTag(Tag tag) const { return mTags[tag]; }

    // Unloads, then takes `database` (borrowed; null leaves the object unloaded) as the map database, reads
    // its table versions and counts the map data as loaded when "SELECT count(*) FROM pois" gives a row and
    // "SELECT * FROM pois" prepares. The database must outlive its use here, until the next call or
    // unloadMapData; every reader made from it goes at those times.
    void useDatabase(QxSQLiteDatabase* database);
    // The map database, null while none is in use.
    QxSQLiteDatabase* getDatabase() const { return mDatabase; }
    bool isMapDataLoaded() const { return mMapDataLoaded; }

    // Reads `tableVersions` once per database: each row's "version" under its "tableName" (a later row of a
    // name replaces an earlier one). Without the table every table counts as version 0.
    void readTableVersions();
    // The version of the named table (the exact name), 0 when it is not listed.
    void getTableVersion(const std::string& tableName, unsigned& version) const;

    // The bundle database's floors reader, asked for once the map data is loaded and kept (not owned) until
    // unload; null without a bundle database or when it has no floors reader.
    QxFloorDAO* getFloorDAO();

    // "mapImages" 0: QxMapImageDAO; 1: QxMapImageDAOV1; 2 and 3: QxMapImageDAOV2; others: none.
    QxMapImageDAO* createMapImageDAO();
    // "mapShapes" 0: QxMapShapeDAO; 1: QxMapShapeDAOV1; others: none.
    QxMapShapeDAO* createMapShapeDAO();

    // Back to the unloaded state: the readers are deleted (the floors reader only forgotten), the table
    // versions and the loaded flag cleared, the database forgotten.
    void unloadMapData();

private:
    unsigned tableVersion(const std::string& tableName) const;
    bool poisTableAnswers() const;

    QxApplication::QxApplicationImpl* mApplication;
    QxBundleDatabase* mBundleDatabase;
    QxSQLiteDatabase* mDatabase = nullptr;
    bool mMapDataLoaded = false;
    QxSpatialTag mTags[eTagCount];

    bool mVersionsRead = false;
    std::map<std::string, unsigned> mTableVersions;

    std::unique_ptr<QxMapImageDAO> mMapImageDAO;
    std::unique_ptr<QxMapShapeDAO> mMapShapeDAO;
    QxFloorDAO* mFloorDAO = nullptr;
};
