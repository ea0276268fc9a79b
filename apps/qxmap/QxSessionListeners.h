#pragma once

#include <iosfwd>
#include <memory>
#include <string>

class ZQRBuildingListener;
class ZQRCameraListener;
class ZQRLifeCycleListener;
class ZQRLocationTrackingModeListener;
class ZQRMapListener;
class ZQRMapView;
class ZQRPlaceListener;

// The host listeners of a session: each report of a map view, as a line "listener NAME [ARGUMENTS]" of the
// output. They live as long as this object, which the map view does not keep. Main thread only.
class QxSessionListeners
{
public:
    QxSessionListeners(ZQRMapView& view, std::ostream& out);
    ~QxSessionListeners();
    QxSessionListeners(const QxSessionListeners&) = delete;
    QxSessionListeners& operator=(const QxSessionListeners&) = delete;

    // Hands every listener to the map view; again after an unload, which forgets them.
    void install();

private:
    ZQRMapView& mView;
    std::shared_ptr<ZQRLifeCycleListener> mLifeCycle;
    std::shared_ptr<ZQRMapListener> mMap;
    std::shared_ptr<ZQRPlaceListener> mPlace;
    std::shared_ptr<ZQRBuildingListener> mBuilding;
    std::shared_ptr<ZQRCameraListener> mCamera;
    std::shared_ptr<ZQRLocationTrackingModeListener> mTrackingMode;
};
