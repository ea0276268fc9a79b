/*
 * Tests whether a location lies on the map by converting its position to the engine's form and
 * checking that against the limits.
 */
#include "sdk/location/ZQRLocationUpdateAcceptanceMapLimits.h"

#include "foundation/QxPosition.h"
#include "framework/ZQRLocation.h"
#include "sdk/positions/ZQRPositionUtils.h"

ZQRLocationUpdateAcceptanceMapLimits::ZQRLocationUpdateAcceptanceMapLimits(
    std::shared_ptr<const ZQRPositionUtils> positionUtils)
    : mPositionUtils(std::move(positionUtils))
{}

bool ZQRLocationUpdateAcceptanceMapLimits::accept(const ZQRLocation& location)
{
    const ZQRPosition* position = location.getPosition();
    QxEngine::QxPosition converted;
    // The order of the tests matters: both pointers are checked before they are used, and the
    // converted position is read only once the conversion has succeeded.
    return mPositionUtils && position && mPositionUtils->convertZQRPosition(*position, converted) &&
           mPositionUtils->isPositionWithinMapLimits(converted);
}
