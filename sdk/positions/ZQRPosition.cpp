/*
 * Builds, compares and describes a position together with its scene. Comparison and description
 * dereference the scene without a check, so they rely on the constructor putting the outside in
 * place of a null scene.
 */
#include "framework/ZQRPosition.h"

#include "camera/ZQRSceneContext.h"
#include "sdk/utilities/ZQRMath.h"

#include <iomanip>
#include <sstream>

ZQRPosition::ZQRPosition(double latitude, double longitude, double altitude,
                         std::shared_ptr<const ZQRSceneContext> scene)
    : mLatitude(latitude), mLongitude(longitude), mAltitude(altitude),
      mScene(scene ? std::move(scene) : ZQRSceneContext::initOutside())
{}

ZQRPosition::ZQRPosition(double latitude, double longitude, double altitude)
    : ZQRPosition(latitude, longitude, altitude, ZQRSceneContext::initOutside())
{}

bool ZQRPosition::isEqualToPosition(const ZQRPosition& other) const
{
    if (&other == this)
        return true;
    // Latitude and longitude are compared with a precision, but the altitude exactly: altitudes
    // 1.0 and 1.0001 make two positions different.
    return ZQRMath::compare(mLatitude, other.mLatitude, mscPrecision) &&
           ZQRMath::compare(mLongitude, other.mLongitude, mscPrecision) && mAltitude == other.mAltitude &&
           mScene->isEqual(other.mScene.get());
}

bool ZQRPosition::isEqual(const ZQRPosition* other) const
{
    return other && isEqualToPosition(*other);
}

std::string ZQRPosition::description() const
{
    // Six decimals, as printf's %f writes them, for any double.
    std::ostringstream text;
    // A latitude of 48.5 is written as Lat:48.500000; the scene's own description follows the last
    // label.
    text << std::fixed << std::setprecision(6) << "Lat:" << mLatitude << " Lon:" << mLongitude
         << " Alt:" << mAltitude << " Scene:";
    return text.str() + mScene->description();
}
