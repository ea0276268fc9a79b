#pragma once

#include "mapdata/QxMapImageDAO.h"

struct QxMapImageRecordV1;

// Reads the map-image table of layout 1 (table version 1): the columns of layout 0, then
// "angleInDegrees" and "name". The layout-0 operations stay available and read the shared columns.
class QxMapImageDAOV1 : public QxMapImageDAO
{
public:
    explicit QxMapImageDAOV1(QxSQLiteDatabase* database) : QxMapImageDAO(database) {}

    using QxMapImageDAO::getImageByID;
    using QxMapImageDAO::getImageByPlaceID;
    using QxMapImageDAO::getImagesByPlaceIDPrefix;
    using QxMapImageDAO::readImage;
    using QxMapImageDAO::readImages;

    // As the layout-0 operations of the same names, with layout-1 records.
    bool getImageByID(int32_t id, QxMapImageRecordV1& record);
    bool getImageByPlaceID(const std::string& placeID, QxMapImageRecordV1& record);
    bool getImagesByPlaceIDPrefix(const std::string& prefix, std::vector<QxMapImageRecordV1>& records);
    static bool readImage(QxStatement& statement, QxMapImageRecordV1& record);
    static bool readImage(QxStatement& statement, const QxMapImageColumns& columns, QxMapImageRecordV1& record);
    static void readImages(QxStatement& statement, std::vector<QxMapImageRecordV1>& records);
};
