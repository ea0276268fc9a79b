/*
 * Reads label boxes stored by their top left corner and converts them to the latest, centre-based
 * record. queryByID and queryByPoiID reset and bind a kept statement, and readRow steps it and
 * reads the fields. readLabelBB reaches the right layout through the virtual readLatest, so
 * callers need not know which reader they hold.
 */
#include "mapdata/QxMapLabelBBDAO.h"

#include "mapdata/QxMapLabelBBRecord.h"
#include "mapdata/QxMapLabelBBRecordV3.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

namespace {

constexpr uint32_t mscDefaultFontColor = 255;
// The highest table version readLabelBB accepts: 5 is read, 6 is refused.
constexpr unsigned mscLatestVersion = 5;

} // namespace

QxMapLabelBBDAO::QxMapLabelBBDAO(QxSQLiteDatabase* database)
    : QxMapLabelBBDAO(database, "SELECT * FROM mapLabelBBs WHERE poiID=?;",
                      "SELECT * FROM mapLabelBBs WHERE ID=?;")
{}

// Lets a derived reader bring its own queries, the one by place first; each takes its value as
// parameter 1. They are prepared only here, so one that fails to prepare stays null and its
// lookups find nothing for the reader's lifetime.
QxMapLabelBBDAO::QxMapLabelBBDAO(QxSQLiteDatabase* database, const char* byPoiIDQuery, const char* byIDQuery)
    : mDatabase(database)
{
    if (!mDatabase)
        return;
    mByPoiID.reset(mDatabase->prepare(byPoiIDQuery));
    mByID.reset(mDatabase->prepare(byIDQuery));
}

QxMapLabelBBDAO::~QxMapLabelBBDAO() = default;

int32_t QxMapLabelBBDAO::getCount()
{
    if (!mDatabase)
        return 0;
    // COUNT(*) gives one row even for an empty table, so a failed step means an error and leaves
    // the result 0.
    std::unique_ptr<QxStatement> count(mDatabase->prepare("SELECT COUNT(*) AS NumOfRows FROM mapLabelBBs"));
    int32_t result = 0;
    if (count && count->step())
        count->getInt(0, result, 0);
    return result;
}

QxStatement* QxMapLabelBBDAO::queryByID(int32_t id)
{
    if (!mByID)
        return nullptr;
    // readRow leaves the statement on the row it read, and SQLite takes no new binding until it is
    // reset.
    mByID->reset();
    return mByID->bindInt(1, id) ? mByID.get() : nullptr;
}

QxStatement* QxMapLabelBBDAO::queryByPoiID(const std::string& poiID)
{
    if (!mByPoiID)
        return nullptr;
    mByPoiID->reset();
    return mByPoiID->bindText(1, poiID) ? mByPoiID.get() : nullptr;
}

bool QxMapLabelBBDAO::getByID(int32_t id, QxMapLabelBBRecord& out)
{
    // A null from queryByID needs no check here, since readRow answers it with false.
    return readRow(queryByID(id), out);
}

bool QxMapLabelBBDAO::getByPoiID(const std::string& poiID, QxMapLabelBBRecord& out)
{
    return readRow(queryByPoiID(poiID), out);
}

// The statement must already be on a row; this neither steps nor resets it.
void QxMapLabelBBDAO::readCornerFields(QxStatement& statement, QxMapLabelBBRecord& out)
{
    statement.getText(statement.getColumnIndex("poiID"), out.mPoiID, std::string());
    statement.getInt(statement.getColumnIndex("datasetID"), out.mDatasetID, 0);
    statement.getInt(statement.getColumnIndex("lod"), out.mLod, 0);
    statement.getText(statement.getColumnIndex("type"), out.mType, std::string());
    statement.getFloat(statement.getColumnIndex("leftX"), out.mLeftX, 0.0f);
    statement.getFloat(statement.getColumnIndex("topY"), out.mTopY, 0.0f);
    statement.getFloat(statement.getColumnIndex("altitude"), out.mAltitude, 0.0f);
    statement.getFloat(statement.getColumnIndex("width"), out.mWidth, 0.0f);
    statement.getFloat(statement.getColumnIndex("height"), out.mHeight, 0.0f);
    statement.getInt(statement.getColumnIndex("priority"), out.mPriority, 0);
}

bool QxMapLabelBBDAO::readRow(QxStatement* statement, QxMapLabelBBRecord& out)
{
    if (!statement || !statement->step())
        return false;
    readCornerFields(*statement, out);
    return true;
}

void QxMapLabelBBDAO::convert(const QxMapLabelBBRecord& record, uint32_t fontColor, QxMapLabelBBRecordV3& out)
{
    out.mPoiID = record.mPoiID;
    out.mDatasetOrFloorID = record.mDatasetID;
    out.mLod = record.mLod;
    out.mType = record.mType;
    // The corner is the top left and y grows upwards: leftX 10, topY 50, width 20 and height 8
    // give the centre (20, 46).
    out.mCenterX = record.mLeftX + record.mWidth * 0.5f;
    out.mCenterY = record.mTopY - record.mHeight * 0.5f;
    out.mAltitude = record.mAltitude;
    out.mWidth = record.mWidth;
    out.mHeight = record.mHeight;
    out.mPriority = record.mPriority;
    out.mFontColor = fontColor;
    // The corner layouts have neither angle nor name; both are still written, so that a reused
    // `out` keeps nothing from an earlier row.
    out.mAngleInDegrees = 0.0f;
    out.mName.clear();
}

bool QxMapLabelBBDAO::readLatest(QxStatement* statement, QxMapLabelBBRecordV3& out)
{
    // Read into a local record first, so `out` stays as it was when no row is left.
    QxMapLabelBBRecord record;
    if (!readRow(statement, record))
        return false;
    convert(record, mscDefaultFontColor, out);
    return true;
}

bool QxMapLabelBBDAO::readLabelBB(QxMapLabelBBDAO* reader, unsigned version, QxStatement* statement,
                                  QxMapLabelBBRecordV3& out)
{
    // The version is checked before readLatest steps, so a refused version uses up no row. It does
    // not select the layout; the reader passed in does.
    return reader && version <= mscLatestVersion && reader->readLatest(statement, out);
}
