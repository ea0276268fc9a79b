#pragma once
#include "sdk/places/ZQRPoiDao.h"

#include <map>

class ZQRVenueLayout;

// POIs for floors too: the map knows a building as a place but not each of its floors, so a floor's
// identifier answers its building's POI (centre, heading, outline) placed on the floor's own layer. Places
// the inner store knows answer as it does, even when a floor has the same identifier. A floor's POI is made
// once and kept. Main thread only.
class ZQRPoiDaoFloorDecorator : public ZQRPoiDao
{
public:
    // The venue layout is not owned: once it is gone, floors have no POI.
    ZQRPoiDaoFloorDecorator(std::shared_ptr<ZQRPoiDao> inner, std::weak_ptr<ZQRVenueLayout> venueLayout);

    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override;
    // From the inner store and from the floors' POIs.
    void remove(const std::string& placeId) override;

    const std::shared_ptr<ZQRPoiDao>& getMInner() const { return mInner; }

private:
    std::shared_ptr<ZQRPoiDao> mInner;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    // By floor identifier.
    mutable std::map<std::string, std::shared_ptr<ZQRPoi>> mPOIs;
};
