/*
 * Copies map image rows into records for three table layouts. The constructor looks up each
 * field's column by name once and stores the index, with -1 for a field the layout lacks, so
 * reading a row needs no name lookups. Each read overload fits one layout: it fills the common
 * fields through readShared and then any that its layout has beyond them. The statement read must
 * have its columns in the same positions as the one given to the constructor.
 */
#include "mapdata/QxMapImageColumns.h"

#include "mapdata/QxMapImageRecord.h"
#include "mapdata/QxMapImageRecordV1.h"
#include "mapdata/QxMapImageRecordV2.h"
#include "mapdata/QxStatement.h"

#include <cassert>

namespace {

// The default of text columns, made once rather than for every read.
const std::string mscNoText;

} // namespace

QxMapImageColumns::QxMapImageColumns(QxStatement& statement, Layout layout) : mLayout(layout)
{
    // Null: the layout has no such field.
    const char* const names[eFieldCount] = {
        "poiID",
        layout == eLayout2 ? "floorID" : "datasetID",
        "lod",
        "type",
        "imageName",
        "centerX",
        "centerY",
        "altitude",
        "width",
        "height",
        layout == eLayout0 ? nullptr : "angleInDegrees",
        layout == eLayout1 ? "name" : nullptr,
        layout == eLayout2 ? "datasetName" : nullptr,
        layout == eLayout2 ? "floorName" : nullptr,
    };
    // The index into the names is the field itself, so they must stand in the order of the field
    // enumerators; in layout 2, for example, the level comes from `floorID` and `name` gets -1.
    for (int field = 0; field < eFieldCount; ++field)
        mColumns[field] = names[field] ? statement.getColumnIndex(names[field]) : -1;
}

// The level is passed apart from the record because its member differs: mDatasetID in two record
// types, mFloorID in the third.
template <typename Record>
void QxMapImageColumns::readShared(QxStatement& statement, Record& record, uint32_t& levelID) const
{
    statement.getText(mColumns[ePoiID], record.mPoiID, mscNoText);
    statement.getUInt(mColumns[eLevelID], levelID, 0);
    statement.getUInt(mColumns[eLod], record.mLod, 0);
    statement.getText(mColumns[eType], record.mType, mscNoText);
    statement.getText(mColumns[eImageName], record.mImageName, mscNoText);
    statement.getFloat(mColumns[eCenterX], record.mCenterX, 0.0f);
    statement.getFloat(mColumns[eCenterY], record.mCenterY, 0.0f);
    statement.getFloat(mColumns[eAltitude], record.mAltitude, 0.0f);
    statement.getFloat(mColumns[eWidth], record.mWidth, 0.0f);
    statement.getFloat(mColumns[eHeight], record.mHeight, 0.0f);
}

void QxMapImageColumns::read(QxStatement& statement, QxMapImageRecord& record) const
{
    assert(mLayout == eLayout0);
    readShared(statement, record, record.mDatasetID);
}

void QxMapImageColumns::read(QxStatement& statement, QxMapImageRecordV1& record) const
{
    assert(mLayout == eLayout1);
    readShared(statement, record, record.mDatasetID);
    statement.getDouble(mColumns[eAngle], record.mAngle, 0.0);
    statement.getText(mColumns[eName], record.mName, mscNoText);
}

void QxMapImageColumns::read(QxStatement& statement, QxMapImageRecordV2& record) const
{
    assert(mLayout == eLayout2);
    readShared(statement, record, record.mFloorID);
    statement.getDouble(mColumns[eAngle], record.mAngle, 0.0);
    statement.getText(mColumns[eDatasetName], record.mDatasetName, mscNoText);
    statement.getText(mColumns[eFloorName], record.mFloorName, mscNoText);
}
