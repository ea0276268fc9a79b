#pragma once

#include "mapdata/QxMapLabelBBDAO.h"

// Label boxes of the table's version 3, given by their centre: poiID, datasetID, lod, type, centerX,
// centerY, altitude, width, height, priority, fontColor, angleInDegrees, name.
class QxMapLabelBBDAOV3 : public QxMapLabelBBDAO
{
public:
    explicit QxMapLabelBBDAOV3(QxSQLiteDatabase* database);

    using QxMapLabelBBDAO::getByID;
    using QxMapLabelBBDAO::getByPoiID;
    using QxMapLabelBBDAO::readRow;
    virtual bool getByID(int32_t id, QxMapLabelBBRecordV3& out);
    virtual bool getByPoiID(const std::string& poiID, QxMapLabelBBRecordV3& out);
    virtual bool readRow(QxStatement* statement, QxMapLabelBBRecordV3& out);
    // The row as it is stored.
    bool readLatest(QxStatement* statement, QxMapLabelBBRecordV3& out) override;

protected:
    // A centre layout whose dataset-or-floor and name columns have the given names.
    QxMapLabelBBDAOV3(QxSQLiteDatabase* database, const char* byPoiIDQuery, const char* byIDQuery,
                      const char* groupColumn, const char* nameColumn);

private:
    const char* mGroupColumn;
    const char* mNameColumn;
};
