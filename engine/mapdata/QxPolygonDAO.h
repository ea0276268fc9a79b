#pragma once

#include "foundation/QxPosition.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QxSQLiteDatabase;
class QxStatement;

// Outlines of places (table `polygons`: ID, poiID, points, isGeofence), some of them geofences, which
// decide in which place a position lies; the geofences of a floor are found through `pois.floorID`. The
// reader works only for the table layout where "floors" and "polygons" both have version 1; otherwise it
// prepares nothing, isValid is false and every query answers false. Main thread only; the database must
// outlive the reader.
//
// A point list is text: points separated by ",", each point numbers separated by " " ("x1 y1,x2 y2");
// empty pieces do not count, a point needs at least two numbers (further ones are ignored), and a number
// is read as atof reads it.
class QxPolygonDAO
{
public:
    struct Polygon
    {
        uint32_t mID = 0;
        std::string mPoiID;
        // In the reference system the caller gives, z = 0.
        std::vector<QxEngine::QxPosition> mPoints;
        bool mIsGeofence = false;
    };

    QxPolygonDAO(QxSQLiteDatabase* database, unsigned floorsVersion, unsigned polygonsVersion);
    QxPolygonDAO(const QxPolygonDAO&) = delete;
    QxPolygonDAO& operator=(const QxPolygonDAO&) = delete;
    ~QxPolygonDAO();

    // The statements of the single-polygon and geofence queries exist.
    bool isValid() const;
    // False, with `out` unchanged, when there is no such polygon.
    bool getPolygon(uint32_t id, const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs, Polygon& out);
    // Appends the place's polygons; true when the query exists, even if it found none.
    bool getPolygonsForPlace(const std::string& poiID, const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs,
                             std::vector<Polygon>& polygons);
    // Adds the place ID of every geofence (a NULL place ID adds the empty text); true when the query exists.
    bool getGeofencePlaceIDs(std::set<std::string>& poiIDs);
    // Appends the IDs of the geofences whose place is on the floor; true when the query exists.
    bool getGeofenceIDsOnFloor(int32_t floorID, std::vector<int32_t>& ids);
    // Every polygon into `polygons` under its ID (a row replaces the fields of its ID's entry, other entries
    // stay); true when the queries exist.
    bool readPolygons(std::map<uint32_t, Polygon>& polygons, const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs);

    // The point list in the column of the statement's current row, replacing `positions`' content.
    static void getAsPositions(QxStatement& statement, int column, std::vector<QxEngine::QxPosition>& positions,
                               const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs);
    // value = (the column's integer is 1); the result of reading the integer.
    static bool getAsBool(QxStatement& statement, int column, bool& value);

private:
    struct Columns
    {
        int mID = -1;
        int mPoiID = -1;
        int mPoints = -1;
        int mIsGeofence = -1;
    };

    static Columns findColumns(QxStatement& statement);
    static void readRow(QxStatement& statement, const Columns& columns,
                        const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs, Polygon& out);

    std::unique_ptr<QxStatement> mByID;
    Columns mByIDColumns;
    std::unique_ptr<QxStatement> mByPlace;
    Columns mByPlaceColumns;
    std::unique_ptr<QxStatement> mFloorGeofences;
    std::unique_ptr<QxStatement> mGeofencePlaces;
    std::unique_ptr<QxStatement> mAll;
    Columns mAllColumns;
    std::unique_ptr<QxStatement> mCount;
};
