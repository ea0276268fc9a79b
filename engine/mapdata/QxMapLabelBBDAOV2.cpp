/*
 * Adds the stored text colour to the corner layout, reusing the base's queries, shared fields and
 * centre computation.
 */
#include "mapdata/QxMapLabelBBDAOV2.h"

#include "mapdata/QxMapLabelBBRecordV2.h"
#include "mapdata/QxMapLabelBBRecordV3.h"
#include "mapdata/QxStatement.h"

bool QxMapLabelBBDAOV2::getByID(int32_t id, QxMapLabelBBRecordV2& out)
{
    return readRow(queryByID(id), out);
}

bool QxMapLabelBBDAOV2::getByPoiID(const std::string& poiID, QxMapLabelBBRecordV2& out)
{
    return readRow(queryByPoiID(poiID), out);
}

bool QxMapLabelBBDAOV2::readRow(QxStatement* statement, QxMapLabelBBRecordV2& out)
{
    if (!statement || !statement->step())
        return false;
    readCornerFields(*statement, out);
    // A missing or NULL colour reads as 0 here, not as the 255 given to rows of the older layout.
    statement->getUInt(statement->getColumnIndex("fontColor"), out.mFontColor, 0);
    return true;
}

bool QxMapLabelBBDAOV2::readLatest(QxStatement* statement, QxMapLabelBBRecordV3& out)
{
    // This record type selects the readRow overload that also reads fontColor; the base record
    // would select the one without it.
    QxMapLabelBBRecordV2 record;
    if (!readRow(statement, record))
        return false;
    convert(record, record.mFontColor, out);
    return true;
}
