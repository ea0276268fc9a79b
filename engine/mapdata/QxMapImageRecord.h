#pragma once

#include <cstdint>
#include <string>

// One image placed on the map, as the map-image table of layout 0 (table version 0, or not listed) gives
// it. The image name has no extension; the centre, altitude, width and height are in the coordinates of
// the image's layer. Fields whose column a row does not have keep their defaults.
struct QxMapImageRecord
{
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
};
