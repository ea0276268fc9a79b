/*
 * Compares location signals: an empty one equals only itself, not another empty one.
 */
#include "sdk/location/ZQRLocationDataSignal.h"

#include "framework/ZQRLocation.h"

bool ZQRLocationDataSignal::isEqualToSignal(const ZQRLocationDataSignal& other) const
{
    if (&other == this)
        return true;
    return mLocation && other.mLocation && mLocation->isEqualToLocation(*other.mLocation);
}
