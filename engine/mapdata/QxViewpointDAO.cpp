/*
 * Counts the distinct places and looks up a camera viewpoint by its own ID or by its place's ID.
 * The two lookups differ only in the WHERE column and the bind; both hand the statement to
 * readViewpoint, which takes one row and fills the caller's viewpoint. A null database, a failed
 * prepare and a failed bind end in 0 or false.
 */
#include "mapdata/QxViewpointDAO.h"

#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "scene/QxIViewPoint.h"

#include <memory>

namespace {

// The column of the first name the statement has, or -1.
int findColumn(QxStatement& statement, const char* name, const char* alternative)
{
    const int column = statement.getColumnIndex(name);
    // With neither name present this is -1, and the angle reads as 0.
    return column >= 0 ? column : statement.getColumnIndex(alternative);
}

} // namespace

uint32_t QxViewpointDAO::getPlaceCount()
{
    if (!mDatabase)
        return 0;
    std::unique_ptr<QxStatement> count(mDatabase->prepare("SELECT COUNT(DISTINCT poiID) AS NumOfRows FROM pois"));
    uint32_t result = 0;
    if (count && count->step())
        count->getUInt(0, result, 0);
    return result;
}

bool QxViewpointDAO::getViewpoint(uint32_t id, QxEngine::QxIViewPoint& viewpoint)
{
    if (!mDatabase)
        return false;
    std::unique_ptr<QxStatement> statement(mDatabase->prepare("SELECT * FROM viewpoints WHERE ID=?;"));
    // The order matters: an unbound parameter counts as NULL in SQLite, and ID=NULL matches no
    // row.
    return statement && statement->bindUInt(1, id) && readViewpoint(*statement, viewpoint);
}

bool QxViewpointDAO::getViewpointForPlace(const std::string& poiID, QxEngine::QxIViewPoint& viewpoint)
{
    if (!mDatabase)
        return false;
    std::unique_ptr<QxStatement> statement(mDatabase->prepare("SELECT * FROM viewpoints WHERE poiID=?;"));
    return statement && statement->bindText(1, poiID) && readViewpoint(*statement, viewpoint);
}

bool QxViewpointDAO::readViewpoint(QxStatement& statement, QxEngine::QxIViewPoint& viewpoint)
{
    if (!statement.step())
        return false;
    statement.getDouble(statement.getColumnIndex("x"), viewpoint.mPosition.mXOrLongitude, 0.0);
    statement.getDouble(statement.getColumnIndex("y"), viewpoint.mPosition.mYOrLatitude, 0.0);
    statement.getDouble(statement.getColumnIndex("z"), viewpoint.mPosition.mZOrAltitude, 0.0);
    statement.getDouble(findColumn(statement, "pitchInDegrees", "pitch"), viewpoint.mPitch, 0.0);
    statement.getDouble(findColumn(statement, "headingInDegrees", "heading"), viewpoint.mHeading, 0.0);
    uint32_t isForMap = 0;
    statement.getUInt(statement.getColumnIndex("isForMap"), isForMap, 0);
    // Without an isForMap column the answer is false, although the coordinates and angles have
    // already been written.
    return isForMap != 0;
}
