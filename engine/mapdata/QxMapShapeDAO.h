#pragma once

#include "mapdata/QxMapShapeRecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QxSQLiteDatabase;
class QxStatement;

// Reads the map-shape table of layout 0 (table version 0, or not listed): ID, poiID, routeID, an auxiliary
// number, an auxiliary text, spatialReference. The named columns are found by name; the two auxiliary
// columns have no fixed names, so they are the table's columns at their layout positions, found through the
// table's schema. Outside values always go through bound parameters.
//
// The reader keeps no statement between calls. Nothing is reported: a statement that cannot be prepared
// (no table, no connection) makes the count 0 and the record and list operations false with their outputs
// as they were. Main thread only.
class QxMapShapeDAO
{
public:
    // `database` (not owned; null: a reader that finds nothing) outlives the reader.
    explicit QxMapShapeDAO(QxSQLiteDatabase* database) : QxMapShapeDAO(database, mscLayout0) {}
    QxMapShapeDAO(const QxMapShapeDAO&) = delete;
    QxMapShapeDAO& operator=(const QxMapShapeDAO&) = delete;
    virtual ~QxMapShapeDAO() = default;

    // Layout 0 counts distinct route IDs, layout 1 counts rows; 0 when the table cannot be queried.
    uint32_t getNumberOfShapes();
    // The first row of that ID (layout 1: of a shape whose place is in the pois table) into `record`. True
    // when the query ran, whether or not a row came back; without a row `record` is unchanged.
    bool getShapeByID(uint32_t id, QxMapShapeRecord& record);
    // As getShapeByID, for the first row of that place ID (compared exactly).
    bool getShapeByPlaceID(const std::string& placeID, QxMapShapeRecord& record);
    // Empties `records`, then appends every row in the table's order. False when the table cannot be read
    // (the vector stays empty).
    bool getAllShapes(std::vector<QxMapShapeRecord>& records);
    // Sets the entry of every row's spatial reference to its place ID, without clearing `placeIDs` first; of
    // rows sharing a reference the last one read wins. The result of getAllShapes.
    bool getPlaceIDsBySpatialReference(std::map<std::string, std::string>& placeIDs);

protected:
    // Where a layout keeps its columns, and the queries that differ between layouts. Every query's rows are
    // the table's own columns.
    struct Layout
    {
        int mAuxNumberPosition;
        int mAuxTextPosition;
        const char* mRouteIDColumn; // null: the layout has none
        const char* mCountSql;
        const char* mByIDSql;
        const char* mByPlaceSql;
    };
    QxMapShapeDAO(QxSQLiteDatabase* database, const Layout& layout) : mDatabase(database), mLayout(layout) {}

private:
    // The column indexes of one statement, taken once before its first row.
    struct Columns
    {
        int mPoiID = -1;
        int mRouteID = -1;
        int mAuxNumber = -1;
        int mAuxText = -1;
        int mSpatialReference = -1;
    };

    Columns findColumns(QxSQLiteDatabase& database, QxStatement& statement) const;
    // Steps once; a row goes into `record`.
    void readFirstRow(QxSQLiteDatabase& database, QxStatement& statement, QxMapShapeRecord& record) const;
    void readRow(QxStatement& statement, const Columns& columns, QxMapShapeRecord& record) const;

    static const Layout mscLayout0;

    QxSQLiteDatabase* mDatabase;
    Layout mLayout;
};
