/*
 * Holds a geographic position together with the scene it lies in, and offers comparison and a text
 * form. Both constructors make sure a scene is set, which lets the other methods use it without a
 * null test.
 */
#include "framework/ZQRPosition.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRMath.h"

#include <cstdio>

// A null scene is replaced by the outside scene, so passing null equals using the constructor
// without a scene.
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
    // Besides saving work, this makes a position equal to itself even if its altitude is NaN,
    // which the exact comparison below would reject.
    if (&other == this)
        return true;
    // Latitude and longitude are compared using mscPrecision, but altitude must match exactly: 3.0
    // and 3.0001 are different positions.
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
    // Sized for any double: %f of 1e300 writes over 300 digits.
    const int length = std::snprintf(nullptr, 0, "Lat:%f Lon:%f Alt:%f Scene:", mLatitude, mLongitude, mAltitude);
    // One character more than the text, because snprintf also writes a terminating zero; the
    // resize afterwards removes it.
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "Lat:%f Lon:%f Alt:%f Scene:", mLatitude, mLongitude, mAltitude);
    text.resize(size_t(length));
    return text + mScene->description();
}
