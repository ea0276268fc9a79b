#pragma once

#include <cstdint>

struct QxMapImageRecord;
struct QxMapImageRecordV1;
struct QxMapImageRecordV2;
class QxStatement;

// Where the fields of one map-image record layout are in the rows of one statement, found by name once and
// then used for every row of that statement. A field whose column the rows do not have reads as its
// default; of two columns of one name (a join) the first counts.
class QxMapImageColumns
{
public:
    enum Layout
    {
        eLayout0 = 0,
        eLayout1 = 1,
        eLayout2 = 2
    };

    QxMapImageColumns(QxStatement& statement, Layout layout);

    Layout getLayout() const { return mLayout; }

    // The statement's current row into `record`, whose layout must be this object's; every field is
    // written.
    void read(QxStatement& statement, QxMapImageRecord& record) const;
    void read(QxStatement& statement, QxMapImageRecordV1& record) const;
    void read(QxStatement& statement, QxMapImageRecordV2& record) const;

private:
    enum Field
    {
        ePoiID,
        eLevelID, // the dataset ID in layouts 0 and 1, the floor ID in layout 2
        eLod,
        eType,
        eImageName,
        eCenterX,
        eCenterY,
        eAltitude,
        eWidth,
        eHeight,
        eAngle,
        eName,
        eDatasetName,
        eFloorName,
        eFieldCount
    };

    template <typename Record> void readShared(QxStatement& statement, Record& record, uint32_t& levelID) const;

    Layout mLayout;
    int mColumns[eFieldCount];
};
