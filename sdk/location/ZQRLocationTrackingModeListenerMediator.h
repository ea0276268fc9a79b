#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRLocationTrackingModeListener;
class ZQRLocationTrackingModeListenerSignal;
class ZQRLocationTrackingModeStateSignal;

// Tells the host's tracking-mode listener every new tracking mode (map:didUpdateLocationTrackingMode:). Holds the
// listener without owning it: the host keeps it alive, and a released listener is simply not called. Main
// thread only.
class ZQRLocationTrackingModeListenerMediator : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackingModeListenerMediator";

    ZQRLocationTrackingModeListenerMediator(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // The latest listener wins; an empty one stops the calls.
    void handleLocationTrackingModeListener(const ZQRLocationTrackingModeListenerSignal& signal);
    void handleLocationTrackingModeState(const ZQRLocationTrackingModeStateSignal& signal);

private:
    std::weak_ptr<ZQRLocationTrackingModeListener> mLocationTrackingModeListener;
};
