/*
 * Reads layout-2 records through the base templates. Lookups by ID and by place use joined queries
 * of their own, while prefix reads and reads from a caller's statement go through the base
 * unchanged.
 */
#include "mapdata/QxMapImageDAOV2.h"

#include "mapdata/QxMapImageRecordV2.h"
#include "mapdata/QxStatement.h"

namespace {

// Only the image's own columns: the place's columns of the same names ("type", "floorID") would come first
// in a row of both tables.
const char* const mscPlacedByIDSql =
    "SELECT mapImages.* FROM pois JOIN mapImages ON pois.poiID=mapImages.poiID WHERE mapImages.ID=?;";
// The inner join drops an image without a pois row: for such an image this lookup is false, while
// the layout-0 lookup of the same place still finds it.
const char* const mscPlacedByPlaceSql =
    "SELECT mapImages.* FROM pois JOIN mapImages ON pois.poiID=mapImages.poiID WHERE mapImages.poiID=?;";

} // namespace

QxMapImageDAOV2::QxMapImageDAOV2(QxSQLiteDatabase* database) : QxMapImageDAO(database) {}

QxMapImageDAOV2::~QxMapImageDAOV2() = default;

bool QxMapImageDAOV2::getImageByID(int32_t id, QxMapImageRecordV2& record)
{
    // Needs a slot of its own: mByIDStatement serves the layout-0 lookup, and a filled slot keeps
    // its first query.
    return readFirst(mPlacedByIDStatement, mscPlacedByIDSql, id, record);
}

bool QxMapImageDAOV2::getImageByPlaceID(const std::string& placeID, QxMapImageRecordV2& record)
{
    return readFirst(mPlacedByPlaceStatement, mscPlacedByPlaceSql, placeID, record);
}

bool QxMapImageDAOV2::getImagesByPlaceIDPrefix(const std::string& prefix, std::vector<QxMapImageRecordV2>& records)
{
    // Runs the base query without the join, so images whose place is not in pois are returned too.
    return readByPrefix(prefix, records);
}

bool QxMapImageDAOV2::readImage(QxStatement& statement, QxMapImageRecordV2& record)
{
    return readNext(statement, record);
}

bool QxMapImageDAOV2::readImage(QxStatement& statement, const QxMapImageColumns& columns,
                                QxMapImageRecordV2& record)
{
    return readNext(statement, columns, record);
}

void QxMapImageDAOV2::readImages(QxStatement& statement, std::vector<QxMapImageRecordV2>& records)
{
    readRemaining(statement, records);
}
