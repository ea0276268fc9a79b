#pragma once

#include <cstdint>
#include <string>

// A label box given by its centre, the latest record: every table layout converts to it. Depending on the
// layout the box belongs to a dataset or to a floor, and the name is that of the layer hosting the label.
struct QxMapLabelBBRecordV3
{
    std::string mPoiID;
    int32_t mDatasetOrFloorID = 0;
    int32_t mLod = 0;
    std::string mType;
    float mCenterX = 0.0f;
    float mCenterY = 0.0f;
    float mAltitude = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int32_t mPriority = 0;
    // Red, green, blue, alpha from the most significant byte down.
    uint32_t mFontColor = 0;
    float mAngleInDegrees = 0.0f;
    std::string mName;
};
