#pragma once
#include <memory>
#include <string>

class ZQRPoi;

// Access to the geometry of places (centre, outline, layer), by place identifier. Handed out and owned like
// the place access (ZQRPlaceDao). Main thread only.
class ZQRPoiDao
{
public:
    virtual ~ZQRPoiDao() = default;

    // The place's POI; null when the map knows no place of that identifier.
    virtual std::shared_ptr<ZQRPoi> get(const std::string& placeId) const = 0;
    // Forgets a POI read earlier; the next get() reads it again.
    virtual void remove(const std::string& placeId) = 0;
};
