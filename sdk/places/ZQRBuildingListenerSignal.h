#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRBuildingListener;

// The host set its building listener (ZQRMapView::setBuildingListener); the building listener mediator takes it.
// Holds the listener without owning it: it reads as empty once the host's listener is gone. Empty: the host
// cleared its listener.
class ZQRBuildingListenerSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRBuildingListenerSignal";

    explicit ZQRBuildingListenerSignal(std::weak_ptr<ZQRBuildingListener> listener)
        : ZQRSignal(mscClassName), mBuildingListener(std::move(listener))
    {}

    std::shared_ptr<ZQRBuildingListener> getMBuildingListener() const { return mBuildingListener.lock(); }

private:
    std::weak_ptr<ZQRBuildingListener> mBuildingListener;
};
