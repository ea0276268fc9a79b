#pragma once

#include "mapdata/QxMapImageDAO.h"

struct QxMapImageRecordV2;

// Reads the map-image table of layout 2 (table versions 2 and 3): the columns of layout 0 with "floorID"
// in place of "datasetID", then "angleInDegrees", "datasetName" and "floorName". The layout-2 by-ID and
// by-place reads find only images whose place is in the pois table; the layout-0 operations stay available
// and read the shared columns of any image.
class QxMapImageDAOV2 : public QxMapImageDAO
{
public:
    explicit QxMapImageDAOV2(QxSQLiteDatabase* database);
    ~QxMapImageDAOV2() override;

    using QxMapImageDAO::getImageByID;
    using QxMapImageDAO::getImageByPlaceID;
    using QxMapImageDAO::getImagesByPlaceIDPrefix;
    using QxMapImageDAO::readImage;
    using QxMapImageDAO::readImages;

    // As the layout-0 operations of the same names, with layout-2 records.
    bool getImageByID(int32_t id, QxMapImageRecordV2& record);
    bool getImageByPlaceID(const std::string& placeID, QxMapImageRecordV2& record);
    bool getImagesByPlaceIDPrefix(const std::string& prefix, std::vector<QxMapImageRecordV2>& records);
    static bool readImage(QxStatement& statement, QxMapImageRecordV2& record);
    static bool readImage(QxStatement& statement, const QxMapImageColumns& columns, QxMapImageRecordV2& record);
    static void readImages(QxStatement& statement, std::vector<QxMapImageRecordV2>& records);

private:
    std::unique_ptr<QxStatement> mPlacedByIDStatement;
    std::unique_ptr<QxStatement> mPlacedByPlaceStatement;
};
