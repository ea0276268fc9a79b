#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRMapListener;

// The host set its map listener (ZQRMapView::setMapListener); the map listener mediator takes it. Holds the
// listener without owning it: it reads as empty once the host's listener is gone. Empty: the host cleared its
// listener.
class ZQRMapListenerSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapListenerSignal";

    explicit ZQRMapListenerSignal(std::weak_ptr<ZQRMapListener> listener)
        : ZQRSignal(mscClassName), mMapListener(std::move(listener))
    {}

    std::shared_ptr<ZQRMapListener> getMMapListener() const { return mMapListener.lock(); }

private:
    std::weak_ptr<ZQRMapListener> mMapListener;
};
