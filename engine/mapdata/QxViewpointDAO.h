#pragma once

#include <cstdint>
#include <string>

class QxSQLiteDatabase;
class QxStatement;

namespace QxEngine {
struct QxIViewPoint;
}

// Camera viewpoints of places (table `viewpoints`: x, y, z, the pitch, the heading, isForMap, by name). Both
// table layouts are read: "pitch" and "heading" (radians), or "pitchInDegrees" and "headingInDegrees"; the
// angles are given as stored, without conversion. Each query prepares its own statement. Main thread only;
// the database must outlive the reader.
class QxViewpointDAO
{
public:
    explicit QxViewpointDAO(QxSQLiteDatabase* database) : mDatabase(database) {}

    // The number of distinct place IDs of `pois`; 0 when the table cannot be read.
    uint32_t getPlaceCount();
    // The first viewpoint row of the ID or the place. A row fills the viewpoint's coordinates and angles
    // (its reference system stays as it was), but only a row meant for the map (isForMap not 0) answers
    // true. No row: false and the viewpoint unchanged.
    bool getViewpoint(uint32_t id, QxEngine::QxIViewPoint& viewpoint);
    bool getViewpointForPlace(const std::string& poiID, QxEngine::QxIViewPoint& viewpoint);

private:
    static bool readViewpoint(QxStatement& statement, QxEngine::QxIViewPoint& viewpoint);

    QxSQLiteDatabase* mDatabase;
};
