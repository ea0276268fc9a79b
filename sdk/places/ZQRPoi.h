#pragma once
#include "map/QxPOIDescriptor.h"

#include <string>
#include <vector>

// The map's geometry of one place: the layer (floor or outside) that holds it, its centre, heading and
// outline, as the map module describes it. A copyable value; only the layer name changes, when a floor's
// copy of its building's POI is made.
class ZQRPoi
{
public:
    explicit ZQRPoi(QxMapModule::QxPOIDescriptor descriptor) : mDescriptor(std::move(descriptor)) {}

    const std::string& getLayerName() const { return mDescriptor.mLayerName; }
    void setLayerName(std::string layerName) { mDescriptor.mLayerName = std::move(layerName); }
    // With its reference system.
    const QxEngine::QxPosition& getCenter() const { return mDescriptor.mCenter; }
    // Degrees.
    double getHeading() const { return mDescriptor.mHeading; }
    const std::vector<QxEngine::QxPosition>& getBoundingPositions() const
    {
        return mDescriptor.mBoundingPositions;
    }

private:
    QxMapModule::QxPOIDescriptor mDescriptor;
};
