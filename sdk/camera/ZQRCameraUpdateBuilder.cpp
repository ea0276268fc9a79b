#include "sdk/camera/ZQRCameraUpdateBuilder.h"

#include "sdk/camera/ZQRCameraDistanceRange.h"
#include "sdk/camera/ZQRCameraHeading.h"
#include "sdk/camera/ZQRCameraPitch.h"

ZQRCameraUpdateBuilder::ZQRCameraUpdateBuilder()
    : mHeading(ZQRCameraHeading::cameraHeadingCurrent()), mPitch(ZQRCameraPitch::cameraPitchCurrent()),
      mDistanceRange(ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange())
{}

void ZQRCameraUpdateBuilder::setHeading(std::shared_ptr<const ZQRCameraHeading> heading)
{
    if (heading)
        mHeading = std::move(heading);
}

void ZQRCameraUpdateBuilder::setPitch(std::shared_ptr<const ZQRCameraPitch> pitch)
{
    if (pitch)
        mPitch = std::move(pitch);
}

void ZQRCameraUpdateBuilder::setDistanceRange(std::shared_ptr<const ZQRCameraDistanceRange> distanceRange)
{
    if (distanceRange)
        mDistanceRange = std::move(distanceRange);
}
