#pragma once
// A POI access that knows the places a test gives it, in place of the map's stores.
#include "map/QxPOIDescriptor.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakePoiDao : public ZQRPoiDao
{
public:
    // A place on the layer, with a heading in degrees and its outline (geographic positions).
    void add(const std::string& placeID, const std::string& layerName, double heading = 0.0,
             std::vector<QxEngine::QxPosition> outline = {}, QxEngine::QxPosition center = {})
    {
        QxMapModule::QxPOIDescriptor descriptor;
        descriptor.mLayerName = layerName;
        descriptor.mHeading = heading;
        descriptor.mBoundingPositions = std::move(outline);
        descriptor.mCenter = center;
        mPois[placeID] = std::make_shared<ZQRPoi>(descriptor);
    }

    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override
    {
        const auto found = mPois.find(placeId);
        return found == mPois.end() ? nullptr : found->second;
    }
    void remove(const std::string& placeId) override { mPois.erase(placeId); }

private:
    std::map<std::string, std::shared_ptr<ZQRPoi>> mPois;
};
