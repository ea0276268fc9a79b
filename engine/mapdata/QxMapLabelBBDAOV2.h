#pragma once

#include "mapdata/QxMapLabelBBDAO.h"

struct QxMapLabelBBRecordV2;

// Label boxes of the table's version 2: the corner layout followed by fontColor.
class QxMapLabelBBDAOV2 : public QxMapLabelBBDAO
{
public:
    explicit QxMapLabelBBDAOV2(QxSQLiteDatabase* database) : QxMapLabelBBDAO(database) {}

    using QxMapLabelBBDAO::getByID;
    using QxMapLabelBBDAO::getByPoiID;
    using QxMapLabelBBDAO::readRow;
    virtual bool getByID(int32_t id, QxMapLabelBBRecordV2& out);
    virtual bool getByPoiID(const std::string& poiID, QxMapLabelBBRecordV2& out);
    virtual bool readRow(QxStatement* statement, QxMapLabelBBRecordV2& out);
    // As the corner layout, with the row's text colour.
    bool readLatest(QxStatement* statement, QxMapLabelBBRecordV3& out) override;
};
