/*
 * Runs the map-image queries and turns their rows into records, for layout 0 directly and for the
 * later layouts through templates that the derived readers call with their own record types. A
 * record lookup goes from statement(), which prepares or resets a kept query, through the binding
 * of parameter 1 to readNext or readRemaining, where QxMapImageColumns finds the columns and fills
 * the record. The record's type alone picks the layout. Kept statements are shared between calls,
 * so one query must be finished before the next on the same slot starts.
 */
#include "mapdata/QxMapImageDAO.h"

#include "mapdata/QxMapImageColumns.h"
#include "mapdata/QxMapImageRecord.h"
#include "mapdata/QxMapImageRecordV1.h"
#include "mapdata/QxMapImageRecordV2.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

namespace {

// DISTINCT counts a shared image name once and leaves out NULL: rows named a, a, b and NULL give
// 2.
const char* const mscCountSql = "SELECT COUNT(DISTINCT imageName) AS NumOfRows FROM mapImages";
// A prefix match by LIKE would ignore case and take "_" and "%" of the prefix as wildcards.
const char* const mscByPrefixSql = "SELECT * FROM mapImages WHERE substr(poiID, 1, length(?1))=?1;";

QxMapImageColumns::Layout layoutOf(const QxMapImageRecord&)
{
    return QxMapImageColumns::eLayout0;
}

// QxMapImageRecordV1 derives from QxMapImageRecord, so without this overload a layout-1 record
// would bind to the one above and be read without its angle and name.
QxMapImageColumns::Layout layoutOf(const QxMapImageRecordV1&)
{
    return QxMapImageColumns::eLayout1;
}

QxMapImageColumns::Layout layoutOf(const QxMapImageRecordV2&)
{
    return QxMapImageColumns::eLayout2;
}

} // namespace

const char* const QxMapImageDAO::mscByIDSql = "SELECT * FROM mapImages WHERE ID=?;";
const char* const QxMapImageDAO::mscByPlaceSql = "SELECT * FROM mapImages WHERE poiID=?;";

QxMapImageDAO::QxMapImageDAO(QxSQLiteDatabase* database) : mDatabase(database) {}

// Defined here, where QxStatement is a complete type, because the unique_ptr members must be able
// to delete it.
QxMapImageDAO::~QxMapImageDAO() = default;

uint32_t QxMapImageDAO::getNumberOfImages()
{
    QxSQLiteDatabase* database = mDatabase;
    // Prepared for this call alone and freed on return, unlike the statements kept in slots.
    std::unique_ptr<QxStatement> count(database ? database->prepare(mscCountSql) : nullptr);
    uint32_t images = 0;
    if (count && count->step())
        count->getUInt(0, images, 0);
    return images;
}

bool QxMapImageDAO::getImageByID(int32_t id, QxMapImageRecord& record)
{
    return readFirst(mByIDStatement, mscByIDSql, id, record);
}

bool QxMapImageDAO::getImageByPlaceID(const std::string& placeID, QxMapImageRecord& record)
{
    return readFirst(mByPlaceStatement, mscByPlaceSql, placeID, record);
}

bool QxMapImageDAO::getPlaceIDsByPrefix(const std::string& prefix, std::vector<std::string>& placeIDs)
{
    // The slot is shared with readByPrefix, which runs the same query but reads whole records.
    QxStatement* query = statement(mByPrefixStatement, mscByPrefixSql);
    if (!query || !query->bindText(1, prefix))
        return false;
    const int column = query->getColumnIndex("poiID");
    while (query->step()) {
        placeIDs.emplace_back();
        query->getText(column, placeIDs.back(), "");
    }
    query->reset();
    return true;
}

bool QxMapImageDAO::getImagesByPlaceIDPrefix(const std::string& prefix, std::vector<QxMapImageRecord>& records)
{
    return readByPrefix(prefix, records);
}

bool QxMapImageDAO::readImage(QxStatement& statement, QxMapImageRecord& record)
{
    return readNext(statement, record);
}

bool QxMapImageDAO::readImage(QxStatement& statement, const QxMapImageColumns& columns, QxMapImageRecord& record)
{
    return readNext(statement, columns, record);
}

void QxMapImageDAO::readImages(QxStatement& statement, std::vector<QxMapImageRecord>& records)
{
    readRemaining(statement, records);
}

// Once the slot is filled `sql` is ignored, so a slot must be used with one query text only. A
// failed prepare leaves the slot empty, which is what makes the next call try again.
QxStatement* QxMapImageDAO::statement(std::unique_ptr<QxStatement>& slot, const char* sql)
{
    if (!slot) {
        QxSQLiteDatabase* database = mDatabase;
        if (!database)
            return nullptr;
        slot.reset(database->prepare(sql));
        return slot.get();
    }
    // SQLite refuses new bindings on a statement that was stepped and not reset.
    slot->reset();
    return slot.get();
}

template <typename Record>
bool QxMapImageDAO::readFirst(std::unique_ptr<QxStatement>& slot, const char* sql, int32_t id, Record& record)
{
    QxStatement* query = statement(slot, sql);
    // A null query short-circuits to bound == false, and readFirstRow returns on that before it
    // uses the pointer.
    return readFirstRow(query, query && query->bindInt(1, id), record);
}

template <typename Record>
bool QxMapImageDAO::readFirst(std::unique_ptr<QxStatement>& slot, const char* sql, const std::string& placeID,
                              Record& record)
{
    QxStatement* query = statement(slot, sql);
    return readFirstRow(query, query && query->bindText(1, placeID), record);
}

template <typename Record> bool QxMapImageDAO::readFirstRow(QxStatement* query, bool bound, Record& record)
{
    if (!bound)
        return false;
    // A row is read into a copy, so that a failed step cannot leave `record` half written.
    Record read;
    const bool found = readNext(*query, read);
    // Only one row was stepped and more may follow; without the reset the kept statement would
    // stay open on that row and hold SQLite's read lock.
    query->reset();
    if (found)
        record = std::move(read);
    return found;
}

template <typename Record>
bool QxMapImageDAO::readByPrefix(const std::string& prefix, std::vector<Record>& records)
{
    QxStatement* query = statement(mByPrefixStatement, mscByPrefixSql);
    if (!query || !query->bindText(1, prefix))
        return false;
    readRemaining(*query, records);
    query->reset();
    return true;
}

template <typename Record> bool QxMapImageDAO::readNext(QxStatement& statement, Record& record)
{
    if (!statement.step())
        return false;
    // The temporary looks up the columns for this one row, which is why loops use the overload
    // below.
    QxMapImageColumns(statement, layoutOf(record)).read(statement, record);
    return true;
}

template <typename Record>
bool QxMapImageDAO::readNext(QxStatement& statement, const QxMapImageColumns& columns, Record& record)
{
    if (!statement.step())
        return false;
    columns.read(statement, record);
    return true;
}

template <typename Record> void QxMapImageDAO::readRemaining(QxStatement& statement, std::vector<Record>& records)
{
    // The first step comes before the column lookup, so a statement without rows needs none; the
    // do loop then reads that row before it steps again.
    if (!statement.step())
        return;
    const QxMapImageColumns columns(statement, layoutOf(Record()));
    do {
        records.emplace_back();
        columns.read(statement, records.back());
    } while (statement.step());
}

// The template bodies are in this source file, so the derived readers link against these
// instantiations. Another record type needs its own lines here and a layoutOf overload; layout 0
// is instantiated by the calls above.
template bool QxMapImageDAO::readFirst(std::unique_ptr<QxStatement>&, const char*, int32_t, QxMapImageRecordV1&);
template bool QxMapImageDAO::readFirst(std::unique_ptr<QxStatement>&, const char*, int32_t, QxMapImageRecordV2&);
template bool QxMapImageDAO::readFirst(std::unique_ptr<QxStatement>&, const char*, const std::string&,
                                       QxMapImageRecordV1&);
template bool QxMapImageDAO::readFirst(std::unique_ptr<QxStatement>&, const char*, const std::string&,
                                       QxMapImageRecordV2&);
template bool QxMapImageDAO::readByPrefix(const std::string&, std::vector<QxMapImageRecordV1>&);
template bool QxMapImageDAO::readByPrefix(const std::string&, std::vector<QxMapImageRecordV2>&);
template bool QxMapImageDAO::readNext(QxStatement&, QxMapImageRecordV1&);
template bool QxMapImageDAO::readNext(QxStatement&, QxMapImageRecordV2&);
template bool QxMapImageDAO::readNext(QxStatement&, const QxMapImageColumns&, QxMapImageRecordV1&);
template bool QxMapImageDAO::readNext(QxStatement&, const QxMapImageColumns&, QxMapImageRecordV2&);
template void QxMapImageDAO::readRemaining(QxStatement&, std::vector<QxMapImageRecordV1>&);
template void QxMapImageDAO::readRemaining(QxStatement&, std::vector<QxMapImageRecordV2>&);
