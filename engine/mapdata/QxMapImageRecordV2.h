#pragma once

#include <cstdint>
#include <string>

struct QxMapImageRecord;
struct QxMapImageRecordV1;

// A map image as the map-image table of layout 2 gives it (table versions 2 and 3): the fields of layout 0
// with the floor in place of the dataset, then the rotation in degrees and the names of the dataset and of
// the floor. Every layout converts to this one, so that one code path can place the images of any table.
struct QxMapImageRecordV2
{
    QxMapImageRecordV2() = default;
    // Every shared field copied, the dataset ID as the floor ID; no rotation, no names.
    explicit QxMapImageRecordV2(const QxMapImageRecord& record);
    // Every shared field copied, the dataset ID as the floor ID, the rotation kept and the name as the floor
    // name; no dataset name.
    explicit QxMapImageRecordV2(const QxMapImageRecordV1& record);

    std::string mPoiID;
    uint32_t mFloorID = 0;
    uint32_t mLod = 0;
    std::string mType;
    std::string mImageName;
    float mCenterX = 0.0f;
    float mCenterY = 0.0f;
    float mAltitude = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    double mAngle = 0.0;
    std::string mDatasetName;
    std::string mFloorName;
};
