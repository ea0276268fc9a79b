#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRPlaceListener;

// The host set its place listener (ZQRMapView::setPlaceListener); the place listener mediator takes it. Holds the
// listener without owning it: it reads as empty once the host's listener is gone. Empty: the host cleared its
// listener.
class ZQRPlaceListenerSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceListenerSignal";

    explicit ZQRPlaceListenerSignal(std::weak_ptr<ZQRPlaceListener> listener)
        : ZQRSignal(mscClassName), mPlaceListener(std::move(listener))
    {}

    std::shared_ptr<ZQRPlaceListener> getMPlaceListener() const { return mPlaceListener.lock(); }

private:
    std::weak_ptr<ZQRPlaceListener> mPlaceListener;
};
