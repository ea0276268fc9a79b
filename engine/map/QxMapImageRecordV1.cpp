/*
 * Widens a layout 0 record to layout 1 field by field; mAngle and mName keep their defaults, 0 and
 * empty.
 */
#include "map/QxMapImageRecordV1.h"

#include "map/QxMapImageRecord.h"

QxMapImageRecordV1::QxMapImageRecordV1(const QxMapImageRecord& record)
    : mPoiID(record.mPoiID), mDatasetID(record.mDatasetID), mLod(record.mLod), mType(record.mType),
      mImageName(record.mImageName), mCenterX(record.mCenterX), mCenterY(record.mCenterY),
      mAltitude(record.mAltitude), mWidth(record.mWidth), mHeight(record.mHeight)
{}
