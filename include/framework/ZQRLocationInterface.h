#pragma once
#include <memory>

class ZQRLocation;
class ZQRPosition;
namespace platform {
struct Location;
}

// The device's location as the host feeds it through the map view. Main thread only.
class ZQRLocationInterface
{
public:
    virtual ~ZQRLocationInterface() = default;

    // Null: no valid location any more.
    virtual void updateLocation(std::shared_ptr<const ZQRLocation> location) = 0;
    // The platform's fix as the map's location or position; null when it lies on no floor of the map.
    virtual std::shared_ptr<ZQRLocation> createLocationFromLocation(const platform::Location& location) = 0;
    virtual std::shared_ptr<ZQRPosition> createPositionFromLocation(const platform::Location& location) = 0;
};
