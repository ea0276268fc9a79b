#pragma once
#include "sdk/location/ZQRLocationUpdateAcceptanceStrategy.h"

#include <memory>

class ZQRPositionUtils;

// Passes a location inside the selected dataset's limits; a location without position, or one the position
// utilities cannot convert (a scene the venue does not have), is refused.
class ZQRLocationUpdateAcceptanceMapLimits : public ZQRLocationUpdateAcceptanceStrategy
{
public:
    // Null utilities refuse everything.
    explicit ZQRLocationUpdateAcceptanceMapLimits(std::shared_ptr<const ZQRPositionUtils> positionUtils);

    bool accept(const ZQRLocation& location) override;

private:
    std::shared_ptr<const ZQRPositionUtils> mPositionUtils;
};
