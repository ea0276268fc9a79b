#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRLocationTrackingModeListener;

// The host set its tracking-mode listener (ZQRMapView::setLocationTrackingModeListener); the tracking-mode
// listener mediator takes it. Holds the listener without owning it: it reads as empty once the host's listener is
// gone. Empty: the host cleared its listener.
class ZQRLocationTrackingModeListenerSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackingModeListenerSignal";

    explicit ZQRLocationTrackingModeListenerSignal(std::weak_ptr<ZQRLocationTrackingModeListener> listener)
        : ZQRSignal(mscClassName), mLocationTrackingModeListener(std::move(listener))
    {}

    std::shared_ptr<ZQRLocationTrackingModeListener> getMLocationTrackingModeListener() const
    {
        return mLocationTrackingModeListener.lock();
    }

private:
    std::weak_ptr<ZQRLocationTrackingModeListener> mLocationTrackingModeListener;
};
