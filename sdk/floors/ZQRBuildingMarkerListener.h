#pragma once
#include "objects/QxIGeometryCallback.h"

#include <memory>
#include <string>

class ZQRMapView;

// A building pin's geometry callback: any event the engine reports for the pin (a tap) asks, through an
// animated explore request posted asynchronously with the map view as sender, to fly into the building in
// floor view, facing as the building's place does. Holds the map view weakly and does nothing once it is
// gone. Main thread, from the engine's pick.
class ZQRBuildingMarkerListener : public Qx3DModule::QxIGeometryCallback
{
public:
    ZQRBuildingMarkerListener(std::string buildingId, ZQRMapView* mapView);
    ~ZQRBuildingMarkerListener() override;

    void handleGeometryEvent(const Qx3DModule::QxIGeometryEvent& event) override;

    const std::string& getBuildingId() const { return mBuildingId; }

private:
    std::string mBuildingId;
    std::weak_ptr<ZQRMapView> mMapView;
};
