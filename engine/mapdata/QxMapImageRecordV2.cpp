/*
 * Converts records of the two older layouts to layout 2, field by field, since QxMapImageRecordV2
 * does not derive from them.
 */
#include "mapdata/QxMapImageRecordV2.h"

#include "mapdata/QxMapImageRecord.h"
#include "mapdata/QxMapImageRecordV1.h"

QxMapImageRecordV2::QxMapImageRecordV2(const QxMapImageRecord& record)
    : mPoiID(record.mPoiID), mFloorID(record.mDatasetID), mLod(record.mLod), mType(record.mType),
      mImageName(record.mImageName), mCenterX(record.mCenterX), mCenterY(record.mCenterY),
      mAltitude(record.mAltitude), mWidth(record.mWidth), mHeight(record.mHeight)
{}

// Without this overload a layout-1 record would convert as its base and lose angle and name.
// Dataset 12 named "L1" becomes floor 12 with floor name "L1".
QxMapImageRecordV2::QxMapImageRecordV2(const QxMapImageRecordV1& record)
    : mPoiID(record.mPoiID), mFloorID(record.mDatasetID), mLod(record.mLod), mType(record.mType),
      mImageName(record.mImageName), mCenterX(record.mCenterX), mCenterY(record.mCenterY),
      mAltitude(record.mAltitude), mWidth(record.mWidth), mHeight(record.mHeight), mAngle(record.mAngle),
      mFloorName(record.mName)
{}
