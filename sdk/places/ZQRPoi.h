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
    // The outline as closed rings, as ZQRPositionUtils::isInside2D reads them: the map module gives an
    // outline as one ring without its first point repeated, which would count for nothing there. Rings that
    // are already closed stay as they are; fewer than three points at the end make no ring.
    std::vector<QxEngine::QxPosition> getBoundingRings() const;

private:
    QxMapModule::QxPOIDescriptor mDescriptor;
};
