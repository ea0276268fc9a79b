/*
 * Collects the settings of a camera update. Heading, pitch and distance range start as the
 * "current" kinds, so what the caller leaves alone asks for no change.
 */
#include "camera/ZQRCameraUpdateBuilder.h"

#include "camera/ZQRCameraDistanceRange.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraPitch.h"

ZQRCameraUpdateBuilder::ZQRCameraUpdateBuilder()
    : mHeading(ZQRCameraHeading::cameraHeadingCurrent()), mPitch(ZQRCameraPitch::cameraPitchCurrent()),
      mDistanceRange(ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange())
{}

void ZQRCameraUpdateBuilder::setHeading(std::shared_ptr<const ZQRCameraHeading> heading)
{
    // A null leaves the earlier heading in place; ZQRCameraUpdate relies on the pointer being set
    // when it compares.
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
