/*
 * Reads place outlines and answers which of them are geofences, by place or by floor. The
 * constructor prepares a statement for each kind of query, and each method checks its own
 * statement before use. Methods that return whole polygons take the ID themselves and leave the
 * other fields to readRow, which turns the stored point text into positions. The statements are
 * reused, so each run starts with a reset.
 */
#include "mapdata/QxPolygonDAO.h"

#include "foundation/QxStringToolbox.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

QxPolygonDAO::QxPolygonDAO(QxSQLiteDatabase* database, unsigned floorsVersion, unsigned polygonsVersion)
{
    if (!database || floorsVersion != 1 || polygonsVersion != 1)
        return;
    // Each statement is prepared independently: one that fails leaves its pointer empty and
    // disables only the methods that use it.
    mByID.reset(database->prepare("SELECT polygons.* FROM polygons WHERE ID = ?;"));
    if (mByID)
        mByIDColumns = findColumns(*mByID);
    mByPlace.reset(database->prepare("SELECT polygons.* FROM polygons WHERE poiID = ?;"));
    if (mByPlace)
        mByPlaceColumns = findColumns(*mByPlace);
    // `polygons` holds no floor, so it is reached through the place. A geofence whose place has no
    // row in `pois` is therefore found on no floor.
    mFloorGeofences.reset(database->prepare("SELECT polygons.ID AS ID FROM polygons, pois WHERE "
                                            "polygons.isGeofence = 1 AND pois.poiID = polygons.poiID AND "
                                            "pois.floorID = ?;"));
    // A place may own several geofences; DISTINCT yields its ID once.
    mGeofencePlaces.reset(
        database->prepare("SELECT DISTINCT polygons.poiID AS poiID FROM polygons WHERE polygons.isGeofence = 1;"));
    mAll.reset(database->prepare("SELECT * FROM polygons"));
    if (mAll)
        mAllColumns = findColumns(*mAll);
    mCount.reset(database->prepare("SELECT COUNT(*) FROM polygons"));
}

QxPolygonDAO::~QxPolygonDAO() = default;

bool QxPolygonDAO::isValid() const
{
    // The by-place, read-all and count statements are not covered, so getPolygonsForPlace and
    // readPolygons can still answer false when this is true.
    return mByID && mFloorGeofences && mGeofencePlaces;
}

QxPolygonDAO::Columns QxPolygonDAO::findColumns(QxStatement& statement)
{
    Columns columns;
    columns.mID = statement.getColumnIndex("ID");
    columns.mPoiID = statement.getColumnIndex("poiID");
    columns.mPoints = statement.getColumnIndex("points");
    columns.mIsGeofence = statement.getColumnIndex("isGeofence");
    return columns;
}

void QxPolygonDAO::readRow(QxStatement& statement, const Columns& columns,
                           const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs, Polygon& out)
{
    statement.getText(columns.mPoiID, out.mPoiID, std::string());
    getAsBool(statement, columns.mIsGeofence, out.mIsGeofence);
    getAsPositions(statement, columns.mPoints, out.mPoints, srs);
}

bool QxPolygonDAO::getPolygon(uint32_t id, const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs, Polygon& out)
{
    if (!mByID)
        return false;
    mByID->reset();
    // Both exits come before the first write to `out`, which keeps it unchanged when no row is
    // found.
    if (!mByID->bindUInt(1, id) || !mByID->step())
        return false;
    mByID->getUInt(mByIDColumns.mID, out.mID, 0);
    readRow(*mByID, mByIDColumns, srs, out);
    mByID->reset();
    return true;
}

bool QxPolygonDAO::getPolygonsForPlace(const std::string& poiID,
                                       const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs,
                                       std::vector<Polygon>& polygons)
{
    if (!mByPlace)
        return false;
    mByPlace->reset();
    // The result reports whether the query exists, so a failed binding gives true with nothing
    // appended.
    if (!mByPlace->bindText(1, poiID))
        return true;
    while (mByPlace->step()) {
        // A fresh object for each row keeps fields from one polygon out of the next; moving it
        // avoids copying its point list.
        Polygon polygon;
        mByPlace->getUInt(mByPlaceColumns.mID, polygon.mID, 0);
        readRow(*mByPlace, mByPlaceColumns, srs, polygon);
        polygons.push_back(std::move(polygon));
    }
    mByPlace->reset();
    return true;
}

bool QxPolygonDAO::getGeofencePlaceIDs(std::set<std::string>& poiIDs)
{
    if (!mGeofencePlaces)
        return false;
    // The position is the same for all rows, so it is looked up once before the loop.
    const int column = mGeofencePlaces->getColumnIndex("poiID");
    mGeofencePlaces->reset();
    while (mGeofencePlaces->step()) {
        std::string poiID;
        mGeofencePlaces->getText(column, poiID, std::string());
        poiIDs.insert(poiID);
    }
    mGeofencePlaces->reset();
    return true;
}

bool QxPolygonDAO::getGeofenceIDsOnFloor(int32_t floorID, std::vector<int32_t>& ids)
{
    if (!mFloorGeofences)
        return false;
    const int column = mFloorGeofences->getColumnIndex("ID");
    mFloorGeofences->reset();
    // As in getPolygonsForPlace, true here means only that the query exists; `ids` keeps its
    // earlier content.
    if (!mFloorGeofences->bindInt(1, floorID))
        return true;
    while (mFloorGeofences->step()) {
        int32_t id = 0;
        mFloorGeofences->getInt(column, id, 0);
        ids.push_back(id);
    }
    mFloorGeofences->reset();
    return true;
}

bool QxPolygonDAO::readPolygons(std::map<uint32_t, Polygon>& polygons,
                                const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs)
{
    if (!mAll || !mCount)
        return false;
    // The count is used only to skip the full read when the table is empty; it does not limit the
    // loop below.
    mCount->reset();
    if (!mCount->step())
        return true;
    uint32_t count = 0;
    // COUNT(*) is the sole result column, hence the fixed index 0.
    mCount->getUInt(0, count, 0);
    mCount->reset();
    if (count == 0)
        return true;
    mAll->reset();
    while (mAll->step()) {
        uint32_t id = 0;
        mAll->getUInt(mAllColumns.mID, id, 0);
        // The entry may already exist, from an earlier call or a row with the same ID. readRow
        // then replaces its fields, and the last row wins.
        Polygon& polygon = polygons[id];
        polygon.mID = id;
        readRow(*mAll, mAllColumns, srs, polygon);
    }
    mAll->reset();
    return true;
}

void QxPolygonDAO::getAsPositions(QxStatement& statement, int column, std::vector<QxEngine::QxPosition>& positions,
                                  const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs)
{
    // Without this, refilling an existing map entry would append the outline to the old one.
    positions.clear();
    std::string text;
    statement.getText(column, text, std::string());
    // For example, "1 2,3,4 5 6" gives the points (1, 2) and (4, 5): "3" has too few numbers, and
    // the 6 is ignored.
    for (const std::string& point : QxStringToolbox::split(text, ",")) {
        const std::vector<std::string> numbers = QxStringToolbox::split(point, " ");
        if (numbers.size() >= 2)
            positions.emplace_back(QxStringToolbox::toFloat(numbers[0]), QxStringToolbox::toFloat(numbers[1]), 0.0,
                                   srs);
    }
}

bool QxPolygonDAO::getAsBool(QxStatement& statement, int column, bool& value)
{
    int32_t number = 0;
    const bool read = statement.getInt(column, number, 0);
    // Only 1 counts as true, as in the SQL conditions on isGeofence; a stored 2 gives false in
    // both.
    value = number == 1;
    return read;
}
