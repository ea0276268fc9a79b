/*
 * Reads label boxes whose table already stores the centre, angle and name, straight into the
 * latest record. The base class prepares and binds the queries, and readRow does all the reading,
 * for lookups and for readLatest alike. Two column names are set at construction, so that one
 * readRow can serve tables that differ only in those.
 */
#include "mapdata/QxMapLabelBBDAOV3.h"

#include "mapdata/QxMapLabelBBRecordV3.h"
#include "mapdata/QxStatement.h"

QxMapLabelBBDAOV3::QxMapLabelBBDAOV3(QxSQLiteDatabase* database)
    : QxMapLabelBBDAOV3(database, "SELECT * FROM mapLabelBBs WHERE poiID=?;",
                        "SELECT * FROM mapLabelBBs WHERE ID=?;", "datasetID", "name")
{}

// For tables that name the group and name columns differently; the queries must return columns of
// the names given here.
QxMapLabelBBDAOV3::QxMapLabelBBDAOV3(QxSQLiteDatabase* database, const char* byPoiIDQuery, const char* byIDQuery,
                                     const char* groupColumn, const char* nameColumn)
    : QxMapLabelBBDAO(database, byPoiIDQuery, byIDQuery), mGroupColumn(groupColumn), mNameColumn(nameColumn)
{}

bool QxMapLabelBBDAOV3::getByID(int32_t id, QxMapLabelBBRecordV3& out)
{
    return readRow(queryByID(id), out);
}

bool QxMapLabelBBDAOV3::getByPoiID(const std::string& poiID, QxMapLabelBBRecordV3& out)
{
    return readRow(queryByPoiID(poiID), out);
}

bool QxMapLabelBBDAOV3::readRow(QxStatement* statement, QxMapLabelBBRecordV3& out)
{
    // Nothing is written before a row is there, so `out` is unchanged on false.
    if (!statement || !statement->step())
        return false;
    // Looked up per row through the statement's own cache: the reader serves several statements.
    QxStatement& row = *statement;
    row.getText(row.getColumnIndex("poiID"), out.mPoiID, std::string());
    // Whichever column was chosen, its ID lands in the same field, so the record alone does not
    // tell a dataset from a floor.
    row.getInt(row.getColumnIndex(mGroupColumn), out.mDatasetOrFloorID, 0);
    row.getInt(row.getColumnIndex("lod"), out.mLod, 0);
    row.getText(row.getColumnIndex("type"), out.mType, std::string());
    // Taken as stored, without the corner-to-centre step that convert does for the older layouts.
    row.getFloat(row.getColumnIndex("centerX"), out.mCenterX, 0.0f);
    row.getFloat(row.getColumnIndex("centerY"), out.mCenterY, 0.0f);
    row.getFloat(row.getColumnIndex("altitude"), out.mAltitude, 0.0f);
    row.getFloat(row.getColumnIndex("width"), out.mWidth, 0.0f);
    row.getFloat(row.getColumnIndex("height"), out.mHeight, 0.0f);
    row.getInt(row.getColumnIndex("priority"), out.mPriority, 0);
    row.getUInt(row.getColumnIndex("fontColor"), out.mFontColor, 0);
    row.getFloat(row.getColumnIndex("angleInDegrees"), out.mAngleInDegrees, 0.0f);
    row.getText(row.getColumnIndex(mNameColumn), out.mName, std::string());
    return true;
}

// Overrides the base version, which would look for leftX and topY and compute a centre from them;
// this row needs no conversion.
bool QxMapLabelBBDAOV3::readLatest(QxStatement* statement, QxMapLabelBBRecordV3& out)
{
    return readRow(statement, out);
}
