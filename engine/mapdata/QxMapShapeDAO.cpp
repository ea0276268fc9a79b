/*
 * Runs a layout's map-shape queries and turns the rows into records. A read prepares its own
 * statement, binds its value if it takes one, has findColumns resolve the column indexes once,
 * then steps and passes rows to readRow. Columns with known names are looked up directly; the
 * auxiliary ones go from table position to name through the schema, and from that name to an index
 * in the statement. The layout given at construction is what changes between table versions.
 */
#include "mapdata/QxMapShapeDAO.h"

#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

#include <memory>

// Positions count from 0 in table order: ID 0, poiID 1, routeID 2, so the auxiliary number is at 3
// and the auxiliary text at 4. COUNT(DISTINCT) skips NULLs: route IDs 7, 7 and NULL count as 1.
const QxMapShapeDAO::Layout QxMapShapeDAO::mscLayout0 = {
    3,
    4,
    "routeID",
    "SELECT COUNT(DISTINCT routeID) AS NumOfRows FROM mapShapes",
    "SELECT * FROM mapShapes WHERE ID=?;",
    "SELECT * FROM mapShapes WHERE poiID=?;",
};

namespace {

// The default of text columns, made once rather than for every read.
const std::string mscNoText;

const char* const mscAllShapesSql = "SELECT * FROM mapShapes";
// Layout 0's own count is of route IDs, which says nothing of the number of rows.
const char* const mscRowCountSql = "SELECT COUNT(*) FROM mapShapes";

uint32_t countOf(QxSQLiteDatabase& database, const char* sql)
{
    std::unique_ptr<QxStatement> statement(database.prepare(sql));
    uint32_t count = 0;
    // Without a statement or a row, count keeps its 0, so callers cannot tell a failed query from
    // an empty table.
    if (statement && statement->step())
        statement->getUInt(0, count, 0);
    return count;
}

// The names of the map-shape table's columns, in the table's order.
std::vector<std::string> columnNames(QxSQLiteDatabase& database)
{
    std::vector<std::string> names;
    std::unique_ptr<QxStatement> schema(database.prepare("PRAGMA table_info(mapShapes);"));
    if (!schema)
        return names;
    const int nameColumn = schema->getColumnIndex("name");
    // Rows come in column order.
    while (schema->step()) {
        // An entry is added for every schema row, even if its name reads as empty, so that an
        // index in the vector equals the column's position.
        names.emplace_back();
        schema->getText(nameColumn, names.back(), "");
    }
    return names;
}

// The statement's column of the table's column at `position`, -1 when the table has none there.
int columnAt(QxStatement& statement, const std::vector<std::string>& names, int position)
{
    // The bounds test must come before the indexing: in a table of four columns, position 4 gives
    // -1.
    if (position < 0 || position >= int(names.size()) || names[position].empty())
        return -1;
    return statement.getColumnIndex(names[position]);
}

} // namespace

uint32_t QxMapShapeDAO::getNumberOfShapes()
{
    return mDatabase ? countOf(*mDatabase, mLayout.mCountSql) : 0;
}

bool QxMapShapeDAO::getShapeByID(uint32_t id, QxMapShapeRecord& record)
{
    QxSQLiteDatabase* db = mDatabase;
    std::unique_ptr<QxStatement> statement(db ? db->prepare(mLayout.mByIDSql) : nullptr);
    // A null connection also ends up as a null statement, so this test covers it along with a
    // failed prepare or bind, before the record is touched.
    if (!statement || !statement->bindUInt(1, id))
        return false;
    readFirstRow(*db, *statement, record);
    return true;
}

bool QxMapShapeDAO::getShapeByPlaceID(const std::string& placeID, QxMapShapeRecord& record)
{
    QxSQLiteDatabase* db = mDatabase;
    std::unique_ptr<QxStatement> statement(db ? db->prepare(mLayout.mByPlaceSql) : nullptr);
    if (!statement || !statement->bindText(1, placeID))
        return false;
    readFirstRow(*db, *statement, record);
    return true;
}

bool QxMapShapeDAO::getAllShapes(std::vector<QxMapShapeRecord>& records)
{
    // Cleared before the connection is tested, so a failed call drops rows of an earlier one too.
    records.clear();
    QxSQLiteDatabase* db = mDatabase;
    std::unique_ptr<QxStatement> statement(db ? db->prepare(mscAllShapesSql) : nullptr);
    if (!statement)
        return false;
    // Only sizes the allocation: if this count fails and gives 0, the loop below still appends
    // every row.
    records.reserve(countOf(*db, mscRowCountSql));
    const Columns columns = findColumns(*db, *statement);
    while (statement->step()) {
        records.emplace_back();
        readRow(*statement, columns, records.back());
    }
    return true;
}

bool QxMapShapeDAO::getPlaceIDsBySpatialReference(std::map<std::string, std::string>& placeIDs)
{
    std::vector<QxMapShapeRecord> records;
    const bool read = getAllShapes(records);
    // After a failed read the vector is empty, so the map stays as it was.
    for (const QxMapShapeRecord& record : records)
        placeIDs[record.mSpatialReference] = record.mPoiID;
    return read;
}

QxMapShapeDAO::Columns QxMapShapeDAO::findColumns(QxSQLiteDatabase& database, QxStatement& statement) const
{
    Columns columns;
    columns.mPoiID = statement.getColumnIndex("poiID");
    // A layout with a null name here leaves mRouteID at -1.
    if (mLayout.mRouteIDColumn)
        columns.mRouteID = statement.getColumnIndex(mLayout.mRouteIDColumn);
    columns.mSpatialReference = statement.getColumnIndex("spatialReference");
    const std::vector<std::string> names = columnNames(database);
    columns.mAuxNumber = columnAt(statement, names, mLayout.mAuxNumberPosition);
    columns.mAuxText = columnAt(statement, names, mLayout.mAuxTextPosition);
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
    statement.getText(columns.mPoiID, record.mPoiID, mscNoText);
    statement.getUInt(columns.mRouteID, record.mRouteID, 0);
    statement.getUInt(columns.mAuxNumber, record.mAuxNumber, 0);
    statement.getText(columns.mAuxText, record.mAuxText, mscNoText);
    statement.getText(columns.mSpatialReference, record.mSpatialReference, mscNoText);
}
