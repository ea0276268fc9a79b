#pragma once
#include "sdk/location/ZQRLocationUpdateAcceptanceStrategy.h"

#include <memory>
#include <vector>

class ZQRPositionUtils;

// The acceptance chain of fed locations: a location passes when every member accepts it. The members are asked
// in order and the first refusal ends the asking, so the members after it keep their memory; those before it
// have already remembered the location. Made afresh each time the map enters dataset selection, so that its
// memory starts empty. Main thread only.
class ZQRLocationUpdateAcceptance : public ZQRLocationUpdateAcceptanceStrategy
{
public:
    // No more than one update a second (ZQRLocationUpdateAcceptanceFrequency), none equal to the last accepted
    // one (ZQRLocationUpdateAcceptanceDelta), none outside the map's limits (ZQRLocationUpdateAcceptanceMapLimits
    // over `positionUtils`), asked in that order.
    explicit ZQRLocationUpdateAcceptance(std::shared_ptr<const ZQRPositionUtils> positionUtils);
    // The given members, in that order; none accepts everything.
    explicit ZQRLocationUpdateAcceptance(
        std::vector<std::unique_ptr<ZQRLocationUpdateAcceptanceStrategy>> members);
    ~ZQRLocationUpdateAcceptance() override;

    bool accept(const ZQRLocation& location) override;

private:
    std::vector<std::unique_ptr<ZQRLocationUpdateAcceptanceStrategy>> mLocationUpdateAcceptanceStrategies;
};
