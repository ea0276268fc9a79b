/*
 * Drops repeats by comparing with the last accepted location, so slow drift still adds up until it
 * passes.
 */
#include "sdk/location/ZQRLocationUpdateAcceptanceDelta.h"

bool ZQRLocationUpdateAcceptanceDelta::accept(const ZQRLocation& location)
{
    if (location.isEqualToLocation(mAcceptedLocation))
        return false;
    mAcceptedLocation = location;
    return true;
}
