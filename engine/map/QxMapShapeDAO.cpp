/*
 * Reads the rows of `mapShapes` from the map database into shape records. Each query asks for the
 * current database, prepares its own statement and works out where the wanted columns are before
 * it steps. Most columns are known by name; two are known only by their position in the table, so
 * their names are first looked up in the schema. A layout holds those positions and the SQL that
 * goes with them.
 */
#include "map/QxMapShapeDAO.h"

#include "map/QxMapDatabases.h"
#include "map/QxSQLiteDatabase.h"
#include "map/QxStatement.h"

#include <memory>

// The two numbers are column positions counted from 0, as SQLite numbers them in `table_info`. The
// count is of different route IDs, not of rows: rows with 7, 7 and 9 count as 2.
const QxMapShapeDAO::Layout QxMapShapeDAO::mscLayout0 = {
    3,
    4,
    "routeID",
    "SELECT COUNT(DISTINCT routeID) AS NumOfRows FROM mapShapes",
    "SELECT * FROM mapShapes WHERE ID=?;",
    "SELECT * FROM mapShapes WHERE poiID=?;",
};

namespace {

const char* const mscAllShapesSql = "SELECT * FROM mapShapes";

// The name of the map-shape table's column at `position`, empty when the table has no such column.
std::string columnNameAt(QxSQLiteDatabase& database, int position)
{
    std::unique_ptr<QxStatement> schema(database.prepare("PRAGMA table_info(mapShapes);"));
    if (!schema)
        return {};
    const int positionColumn = schema->getColumnIndex("cid");
    const int nameColumn = schema->getColumnIndex("name");
    while (schema->step()) {
        int32_t current = -1;
        std::string name;
        if (schema->getInt(positionColumn, current, -1) && current == position &&
            schema->getText(nameColumn, name, ""))
            return name;
    }
    return {};
}

} // namespace

// Asked anew by each query rather than kept, so a query follows the map databases when they change
// their connection.
QxSQLiteDatabase* QxMapShapeDAO::database() const
{
    return mMapDatabases ? mMapDatabases->getDatabase() : nullptr;
}

uint32_t QxMapShapeDAO::getNumberOfShapes()
{
    QxSQLiteDatabase* db = database();
    if (!db)
        return 0;
    std::unique_ptr<QxStatement> statement(db->prepare(mLayout.mCountSql));
    uint32_t count = 0;
    if (statement && statement->step())
        statement->getUInt(0, count, 0);
    return count;
}

// True means that the query could be asked, not that a row was found: without a row the record
// keeps what the caller had in it.
bool QxMapShapeDAO::getShapeByID(uint32_t id, QxMapShapeRecord& record)
{
    QxSQLiteDatabase* db = database();
    std::unique_ptr<QxStatement> statement(db ? db->prepare(mLayout.mByIDSql) : nullptr);
    if (!statement || !statement->bindUInt(1, id))
        return false;
    readFirstRow(*db, *statement, record);
    return true;
}

bool QxMapShapeDAO::getShapeByPlaceID(const std::string& placeID, QxMapShapeRecord& record)
{
    QxSQLiteDatabase* db = database();
    std::unique_ptr<QxStatement> statement(db ? db->prepare(mLayout.mByPlaceSql) : nullptr);
    if (!statement || !statement->bindText(1, placeID))
        return false;
    readFirstRow(*db, *statement, record);
    return true;
}

bool QxMapShapeDAO::getAllShapes(std::vector<QxMapShapeRecord>& records)
{
    records.clear();
    // Only a hint for the allocation; the vector grows when there are more rows than route IDs.
    records.reserve(getNumberOfShapes());
    QxSQLiteDatabase* db = database();
    std::unique_ptr<QxStatement> statement(db ? db->prepare(mscAllShapesSql) : nullptr);
    if (!statement)
        return false;
    // Found once for the whole result, because finding them runs two schema queries of its own.
    const Columns columns = findColumns(*db, *statement);
    while (statement->step()) {
        records.emplace_back();
        readRow(*statement, columns, records.back());
    }
    return true;
}

// Adds to the map without clearing it. When several rows share a spatial reference, the last one
// read wins; when the read fails, the map stays as it was.
bool QxMapShapeDAO::getPlaceIDsBySpatialReference(std::map<std::string, std::string>& placeIDs)
{
    std::vector<QxMapShapeRecord> records;
    const bool read = getAllShapes(records);
    for (const QxMapShapeRecord& record : records)
        placeIDs[record.mSpatialReference] = record.mPoiID;
    return read;
}

QxMapShapeDAO::Columns QxMapShapeDAO::findColumns(QxSQLiteDatabase& database, QxStatement& statement) const
{
    Columns columns;
    columns.mPoiID = statement.getColumnIndex("poiID");
    if (mLayout.mRouteIDColumn)
        columns.mRouteID = statement.getColumnIndex(mLayout.mRouteIDColumn);
    columns.mSpatialReference = statement.getColumnIndex("spatialReference");
    // The position is turned into a name and the name into an index of this statement; a table too
    // short for the position leaves the column at its default.
    const std::string auxNumber = columnNameAt(database, mLayout.mAuxNumberPosition);
    if (!auxNumber.empty())
        columns.mAuxNumber = statement.getColumnIndex(auxNumber);
    const std::string auxText = columnNameAt(database, mLayout.mAuxTextPosition);
    if (!auxText.empty())
        columns.mAuxText = statement.getColumnIndex(auxText);
    return columns;
}

void QxMapShapeDAO::readFirstRow(QxSQLiteDatabase& database, QxStatement& statement,
                                 QxMapShapeRecord& record) const
{
    const Columns columns = findColumns(database, statement);
    if (statement.step())
        readRow(statement, columns, record);
}

void QxMapShapeDAO::readRow(QxStatement& statement, const Columns& columns, QxMapShapeRecord& record) const
{
    statement.getText(columns.mPoiID, record.mPoiID, "");
    statement.getUInt(columns.mRouteID, record.mRouteID, 0);
    statement.getUInt(columns.mAuxNumber, record.mAuxNumber, 0);
    statement.getText(columns.mAuxText, record.mAuxText, "");
    statement.getText(columns.mSpatialReference, record.mSpatialReference, "");
}
