/*
 * Gives the layout-1 reads by passing QxMapImageRecordV1 to the base templates, which pick the
 * layout from that type. The queries and kept statements are those of layout 0, because SELECT *
 * already returns the extra columns.
 */
#include "mapdata/QxMapImageDAOV1.h"

#include "mapdata/QxMapImageRecordV1.h"

// Not virtual: called through a QxMapImageDAO, the base version runs and fills only the layout-0
// part of the record.
bool QxMapImageDAOV1::getImageByID(int32_t id, QxMapImageRecordV1& record)
{
    return readFirst(mByIDStatement, mscByIDSql, id, record);
}

bool QxMapImageDAOV1::getImageByPlaceID(const std::string& placeID, QxMapImageRecordV1& record)
{
    return readFirst(mByPlaceStatement, mscByPlaceSql, placeID, record);
}

bool QxMapImageDAOV1::getImagesByPlaceIDPrefix(const std::string& prefix, std::vector<QxMapImageRecordV1>& records)
{
    return readByPrefix(prefix, records);
}

bool QxMapImageDAOV1::readImage(QxStatement& statement, QxMapImageRecordV1& record)
{
    return readNext(statement, record);
}

bool QxMapImageDAOV1::readImage(QxStatement& statement, const QxMapImageColumns& columns,
                                QxMapImageRecordV1& record)
{
    return readNext(statement, columns, record);
}

void QxMapImageDAOV1::readImages(QxStatement& statement, std::vector<QxMapImageRecordV1>& records)
{
    readRemaining(statement, records);
}
