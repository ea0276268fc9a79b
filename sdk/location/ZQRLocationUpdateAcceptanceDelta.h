#pragma once
#include "framework/ZQRLocation.h"
#include "sdk/location/ZQRLocationUpdateAcceptanceStrategy.h"

// Refuses an update equal to the last accepted one (ZQRLocation::isEqualToLocation: equal positions, bearings and
// accuracies within ZQRLocation::mscPrecision) and remembers every other one.
class ZQRLocationUpdateAcceptanceDelta : public ZQRLocationUpdateAcceptanceStrategy
{
public:
    bool accept(const ZQRLocation& location) override;

private:
    // The location without position at first, which equals no location.
    ZQRLocation mAcceptedLocation;
};
