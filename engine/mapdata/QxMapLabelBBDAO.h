#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QxSQLiteDatabase;
class QxStatement;
struct QxMapLabelBBRecord;
struct QxMapLabelBBRecordV3;

// Reader of the label boxes (table `mapLabelBBs`) in the corner-given layout of the table's versions 0 and
// 1: poiID, datasetID, lod, type, leftX, topY, altitude, width, height, priority, found by name in every
// row read (a missing column or NULL reads as 0 or empty). Each later layout has its reader deriving from
// this one. Main thread only; the database must outlive the reader.
class QxMapLabelBBDAO
{
public:
    explicit QxMapLabelBBDAO(QxSQLiteDatabase* database);
    QxMapLabelBBDAO(const QxMapLabelBBDAO&) = delete;
    QxMapLabelBBDAO& operator=(const QxMapLabelBBDAO&) = delete;
    virtual ~QxMapLabelBBDAO();

    // The number of label boxes in the table; 0 when it cannot be read.
    virtual int32_t getCount();
    // The first box of the ID or the place; false, with `out` unchanged, when there is none.
    virtual bool getByID(int32_t id, QxMapLabelBBRecord& out);
    virtual bool getByPoiID(const std::string& poiID, QxMapLabelBBRecord& out);
    // Steps the statement (the reader's own or any query over the table) and reads the row in this layout;
    // false, with `out` unchanged, when no row is left or there is no statement.
    virtual bool readRow(QxStatement* statement, QxMapLabelBBRecord& out);
    // Steps the statement and gives the row in the latest record. From the corner layouts: the centre is
    // computed (y grows upwards, so it lies below the top edge), the text colour is opaque black (255) when
    // the layout has none, the angle 0 and the name empty.
    virtual bool readLatest(QxStatement* statement, QxMapLabelBBRecordV3& out);

    // The next row of the statement, read by the reader of the "mapLabelBBs" table's version, in the latest
    // record. False without reader, for a version above 5 and at the end of the rows.
    static bool readLabelBB(QxMapLabelBBDAO* reader, unsigned version, QxStatement* statement,
                            QxMapLabelBBRecordV3& out);

protected:
    QxMapLabelBBDAO(QxSQLiteDatabase* database, const char* byPoiIDQuery, const char* byIDQuery);

    // The query reset and bound, or null when it did not prepare or the value cannot be bound.
    QxStatement* queryByID(int32_t id);
    QxStatement* queryByPoiID(const std::string& poiID);
    // The fields of the current row that the corner layouts share.
    static void readCornerFields(QxStatement& statement, QxMapLabelBBRecord& out);
    static void convert(const QxMapLabelBBRecord& record, uint32_t fontColor, QxMapLabelBBRecordV3& out);

private:
    QxSQLiteDatabase* mDatabase;
    std::unique_ptr<QxStatement> mByPoiID;
    std::unique_ptr<QxStatement> mByID;
};
