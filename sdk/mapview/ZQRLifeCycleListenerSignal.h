#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRLifeCycleListener;

// The host set its life-cycle listener (ZQRMapView::setLifeCycleListener); the life-cycle mediator takes it. Holds
// the listener without owning it: it reads as empty once the host's listener is gone. Empty: the host cleared its
// listener.
class ZQRLifeCycleListenerSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLifeCycleListenerSignal";

    explicit ZQRLifeCycleListenerSignal(std::weak_ptr<ZQRLifeCycleListener> listener)
        : ZQRSignal(mscClassName), mLifeCycleListener(std::move(listener))
    {}

    std::shared_ptr<ZQRLifeCycleListener> getMLifeCycleListener() const { return mLifeCycleListener.lock(); }

private:
    std::weak_ptr<ZQRLifeCycleListener> mLifeCycleListener;
};
