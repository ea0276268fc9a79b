#pragma once

#include <cstdint>
#include <string>

// A label box of the oldest table layouts: the box is given by its top-left corner (topY is the top edge,
// y growing upwards) and its size.
struct QxMapLabelBBRecord
{
    std::string mPoiID;
    int32_t mDatasetID = 0;
    int32_t mLod = 0;
    std::string mType;
    float mLeftX = 0.0f;
    float mTopY = 0.0f;
    float mAltitude = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int32_t mPriority = 0;
};
