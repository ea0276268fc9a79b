#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QxSQLiteDatabase;
class QxStatement;

// The places of the map database (table `pois`), by place ID, and the place behind a picked map shape (table
// `mapShapes`: poiID, spatialReference). Statements are prepared once at construction; a table or column
// that is missing makes the lookups find nothing or read defaults. Main thread only; the database must
// outlive the reader.
//
// A spatial reference is "/"-separated text (empty pieces do not count). Three parts name a whole shape. A
// picked reference of four parts ends in a triangle number n; a stored one ends in a range "first-last",
// and the picked triangle belongs to it when first <= 3 n <= last. References are compared exactly: case
// and every character count, the database's collations do not.
class QxPoiDAO
{
public:
    struct Poi
    {
        std::string mPoiID;
        uint32_t mFloorID = 0;
        int32_t mType = 0;
        std::string mName;
        std::string mUrl;
    };

    explicit QxPoiDAO(QxSQLiteDatabase* database);
    QxPoiDAO(const QxPoiDAO&) = delete;
    QxPoiDAO& operator=(const QxPoiDAO&) = delete;
    virtual ~QxPoiDAO();

    // The first row of the place; false, with `out` unchanged, when there is none.
    virtual bool getPoi(const std::string& poiID, Poi& out);
    // The place of the first stored shape that the reference names (rows in the database's order); false,
    // with `out` unchanged, when none does.
    virtual bool getPoiForSpatialReference(const std::string& reference, Poi& out);
    // Every row into `out` under its place ID; a later row of an ID overwrites the entry, entries of other
    // IDs stay. True when there was at least one row.
    virtual bool getPois(std::map<std::string, Poi>& out);

private:
    struct Columns
    {
        int mPoiID = -1;
        int mFloorID = -1;
        int mType = -1;
        int mName = -1;
        int mUrl = -1;
    };

    static Columns findColumns(QxStatement& statement);
    static void readRow(QxStatement& statement, const Columns& columns, Poi& out);
    bool findWholeShape(const std::string& reference, Poi& out);
    bool findTriangle(const std::string& prefix, const std::string& triangle, Poi& out);

    std::unique_ptr<QxStatement> mByID;
    Columns mByIDColumns;
    std::unique_ptr<QxStatement> mByReference;
    std::unique_ptr<QxStatement> mByPrefix;
    std::unique_ptr<QxStatement> mAll;
    Columns mAllColumns;
};
