#pragma once
#include "framework/ZQRComponent.h"

class ZQRComponentRegistry;
class ZQRMapReadyForPlaceUpdateSignal;

// Tells the host application about loading and the screens. While place data loads it answers
// ZQRMapReadyForPlaceUpdateSignal with ZQRMapReadyForPlaceUpdateReplySignal (asynchronously, the map view as
// sender) whether or not anyone listens, so that loading goes on. Main thread.
class ZQRLifeCycleListenerMediator : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLifeCycleListenerMediator";

    // Calls load().
    ZQRLifeCycleListenerMediator(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    void handleMapReadyForPlaceUpdate(const ZQRMapReadyForPlaceUpdateSignal& signal);
};
