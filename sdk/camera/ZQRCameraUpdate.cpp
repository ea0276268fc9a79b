/*
 * Turns a caller's settings into a camera update that is shared as const. The caller's block fills
 * a temporary builder, the constructor takes the values out of it, and the builder is gone when
 * the factory returns.
 */
#include "camera/ZQRCameraUpdate.h"

#include "camera/ZQRCameraDistanceRange.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraPitch.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "sdk/camera/ZQRDoublePrecision.h"
#include "sdk/utilities/ZQRMath.h"

#include <cmath>

std::shared_ptr<const ZQRCameraUpdate>
ZQRCameraUpdate::cameraUpdateWithBuilderBlock(const std::function<void(ZQRCameraUpdateBuilder&)>& block)
{
    ZQRCameraUpdateBuilder builder;
    // An empty function is allowed and gives an update with the builder's starting values.
    if (block)
        block(builder);
    return std::make_shared<const ZQRCameraUpdate>(builder);
}

ZQRCameraUpdate::ZQRCameraUpdate(const ZQRCameraUpdateBuilder& builder)
    : mTargets(builder.getTargets()), mViewMode(builder.getViewMode()), mHeading(builder.getHeading()),
      mPaddingTop(builder.getPaddingTop()), mPaddingBottom(builder.getPaddingBottom()),
      mPaddingLeft(builder.getPaddingLeft()), mPaddingRight(builder.getPaddingRight()), mPitch(builder.getPitch()),
      mDistanceRange(builder.getDistanceRange())
{
    // Separate altitude bounds win over a distance range set on the builder, and one of them is
    // enough: a minimum of 200 with a NaN maximum still replaces the range.
    if (!std::isnan(builder.getMinAltitude()) || !std::isnan(builder.getMaxAltitude()))
        mDistanceRange = ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(builder.getMinAltitude(),
                                                                                builder.getMaxAltitude());
}

bool ZQRCameraUpdate::isEqualToCameraUpdate(const ZQRCameraUpdate* other) const
{
    if (other == this)
        return true;
    if (!other)
        return false;
    // Pitch, heading and range are dereferenced without a check. This relies on the builder, which
    // starts them non-null and ignores null in its setters.
    return mViewMode == other->mViewMode && ZQRMath::compare(mPaddingTop, other->mPaddingTop, kDoublePrecision) &&
           ZQRMath::compare(mPaddingBottom, other->mPaddingBottom, kDoublePrecision) &&
           ZQRMath::compare(mPaddingLeft, other->mPaddingLeft, kDoublePrecision) &&
           ZQRMath::compare(mPaddingRight, other->mPaddingRight, kDoublePrecision) &&
           mPitch->isEqualToPitch(other->mPitch.get()) && mHeading->isEqualToHeading(other->mHeading.get()) &&
           mDistanceRange->isEqualToCameraDistanceRange(other->mDistanceRange.get());
}
