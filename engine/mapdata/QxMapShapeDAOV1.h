#pragma once

#include "mapdata/QxMapShapeDAO.h"

// Reads the map-shape table of layout 1 (table version 1): ID, poiID, an auxiliary number, an auxiliary
// text, spatialReference; there is no route ID (records keep 0). The count is the number of rows, and the
// by-ID and by-place reads find only shapes whose place is in the pois table.
class QxMapShapeDAOV1 : public QxMapShapeDAO
{
public:
    explicit QxMapShapeDAOV1(QxSQLiteDatabase* database);
};
