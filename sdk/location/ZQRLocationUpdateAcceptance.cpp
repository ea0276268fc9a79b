/*
 * Builds and runs the chain that decides whether a fed location is passed on. One constructor sets
 * up the standard filters, the other takes a ready list, and accept stops at the first refusal.
 */
#include "sdk/location/ZQRLocationUpdateAcceptance.h"

#include "sdk/location/ZQRLocationUpdateAcceptanceDelta.h"
#include "sdk/location/ZQRLocationUpdateAcceptanceFrequency.h"
#include "sdk/location/ZQRLocationUpdateAcceptanceMapLimits.h"

ZQRLocationUpdateAcceptance::ZQRLocationUpdateAcceptance(std::shared_ptr<const ZQRPositionUtils> positionUtils)
{
    // The time filter comes first, so a location refused further down still uses up its second:
    // after an accepted update at 0 s, one outside the limits at 1.5 s makes a good one at 2 s
    // fail too.
    mLocationUpdateAcceptanceStrategies.push_back(std::make_unique<ZQRLocationUpdateAcceptanceFrequency>());
    mLocationUpdateAcceptanceStrategies.push_back(std::make_unique<ZQRLocationUpdateAcceptanceDelta>());
    mLocationUpdateAcceptanceStrategies.push_back(
        std::make_unique<ZQRLocationUpdateAcceptanceMapLimits>(std::move(positionUtils)));
}

ZQRLocationUpdateAcceptance::ZQRLocationUpdateAcceptance(
    std::vector<std::unique_ptr<ZQRLocationUpdateAcceptanceStrategy>> members)
    : mLocationUpdateAcceptanceStrategies(std::move(members))
{}

ZQRLocationUpdateAcceptance::~ZQRLocationUpdateAcceptance() = default;

bool ZQRLocationUpdateAcceptance::accept(const ZQRLocation& location)
{
    for (const std::unique_ptr<ZQRLocationUpdateAcceptanceStrategy>& member : mLocationUpdateAcceptanceStrategies)
        if (!member->accept(location))
            return false;
    return true;
}
