#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRCameraListener;
class ZQRMapView;

// The host set its camera listener (ZQRMapView::setCameraListener); the camera listener mediator takes it,
// with the map view it reports. Holds both without owning them: each reads as empty once gone. An empty
// listener: the host cleared it.
class ZQRCameraListenerSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRCameraListenerSignal";

    ZQRCameraListenerSignal(std::weak_ptr<ZQRMapView> mapView, std::weak_ptr<ZQRCameraListener> listener)
        : ZQRSignal(mscClassName), mMapView(std::move(mapView)), mCameraListener(std::move(listener))
    {}

    std::shared_ptr<ZQRMapView> getMMapView() const { return mMapView.lock(); }
    std::shared_ptr<ZQRCameraListener> getMCameraListener() const { return mCameraListener.lock(); }

private:
    std::weak_ptr<ZQRMapView> mMapView;
    std::weak_ptr<ZQRCameraListener> mCameraListener;
};
