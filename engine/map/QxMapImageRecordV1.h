#pragma once

#include <cstdint>
#include <string>

struct QxMapImageRecord;

// A map image as the map-image table of layout 1 gives it: the fields of layout 0, then the rotation in
// degrees and a name.
struct QxMapImageRecordV1
{
    QxMapImageRecordV1() = default;
    // Every shared field copied; no rotation, no name.
    explicit QxMapImageRecordV1(const QxMapImageRecord& record);

    std::string mPoiID;
    uint32_t mDatasetID = 0;
    uint32_t mLod = 0;
    std::string mType;
    std::string mImageName;
    float mCenterX = 0.0f;
    float mCenterY = 0.0f;
    float mAltitude = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    double mAngle = 0.0;
    std::string mName;
};
