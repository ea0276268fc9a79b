#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QxMapImageColumns;
class QxSQLiteDatabase;
class QxStatement;
struct QxMapImageRecord;

// Reads the map-image table of layout 0 (table version 0, or not listed), columns found by name. Its
// statements are prepared on the first call that needs them and kept (one that does not prepare is tried
// again by the next call), so the reader must be deleted before its connection closes. Outside values always
// go through bound parameters.
//
// Nothing is reported: a query that cannot be prepared answers false (the count 0) and leaves its output as
// it was. Main thread only.
class QxMapImageDAO
{
public:
    // `database` (not owned; null: a reader that finds nothing) outlives the reader.
    explicit QxMapImageDAO(QxSQLiteDatabase* database);
    QxMapImageDAO(const QxMapImageDAO&) = delete;
    QxMapImageDAO& operator=(const QxMapImageDAO&) = delete;
    virtual ~QxMapImageDAO();

    // The number of distinct image names; 0 when the table cannot be queried.
    uint32_t getNumberOfImages();
    // The first row of that ID, or of that place ID (compared exactly), into `record`. False, with `record`
    // unchanged, when there is none.
    bool getImageByID(int32_t id, QxMapImageRecord& record);
    bool getImageByPlaceID(const std::string& placeID, QxMapImageRecord& record);
    // Appends the place ID of every row whose place ID starts with `prefix` (compared exactly, case and
    // every character as they are) to `placeIDs`, in the table's order, after what it holds already. False
    // only when the table cannot be queried.
    bool getPlaceIDsByPrefix(const std::string& prefix, std::vector<std::string>& placeIDs);
    // As getPlaceIDsByPrefix, appending whole records.
    bool getImagesByPlaceIDPrefix(const std::string& prefix, std::vector<QxMapImageRecord>& records);

    // The next row of `statement` (anyone's, whose rows carry the table's columns by name) into `record`;
    // false without a row. This form finds the columns at every call; a loop over many rows finds them once
    // (QxMapImageColumns of layout 0) and passes them.
    static bool readImage(QxStatement& statement, QxMapImageRecord& record);
    static bool readImage(QxStatement& statement, const QxMapImageColumns& columns, QxMapImageRecord& record);
    // Appends every remaining row of `statement`.
    static void readImages(QxStatement& statement, std::vector<QxMapImageRecord>& records);

protected:
    // The queries of the by-ID and by-place statements of the reader's own table.
    static const char* const mscByIDSql;
    static const char* const mscByPlaceSql;

    // Prepares `sql` into `slot` when it is empty; the statement reset for a new query, or null.
    QxStatement* statement(std::unique_ptr<QxStatement>& slot, const char* sql);
    // The first row of the query in `slot` (prepared from `sql`), with the ID or the place ID bound to
    // parameter 1, into `record`.
    template <typename Record>
    bool readFirst(std::unique_ptr<QxStatement>& slot, const char* sql, int32_t id, Record& record);
    template <typename Record>
    bool readFirst(std::unique_ptr<QxStatement>& slot, const char* sql, const std::string& placeID,
                   Record& record);
    // Appends the rows whose place ID starts with `prefix`.
    template <typename Record> bool readByPrefix(const std::string& prefix, std::vector<Record>& records);
    template <typename Record> static bool readNext(QxStatement& statement, Record& record);
    template <typename Record>
    static bool readNext(QxStatement& statement, const QxMapImageColumns& columns, Record& record);
    template <typename Record> static void readRemaining(QxStatement& statement, std::vector<Record>& records);

    std::unique_ptr<QxStatement> mByIDStatement;
    std::unique_ptr<QxStatement> mByPlaceStatement;

private:
    template <typename Record> bool readFirstRow(QxStatement* statement, bool bound, Record& record);

    QxSQLiteDatabase* mDatabase;
    std::unique_ptr<QxStatement> mByPrefixStatement;
};
