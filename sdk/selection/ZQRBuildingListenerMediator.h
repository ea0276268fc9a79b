#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRBuildingListener;
class ZQRBuildingListenerSignal;
class ZQRComponentRegistry;
class ZQRDidSelectBuildingSignal;

// Offers each building picked on the map to the host's building listener (ZQRBuildingListener, set through
// the map view); unless the host consumes it, explores the building: an explore request
// (ZQRExploreRequestSignal, asynchronously, with the map view as sender) for the floor view of that building,
// with the building's own heading. Holds the listener without owning it. Main thread only; the host's call
// runs inside the handler.
class ZQRBuildingListenerMediator : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRBuildingListenerMediator";

    // Calls load().
    ZQRBuildingListenerMediator(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    // The signal's listener replaces the one held; an empty one clears it.
    void handleBuildingListener(const ZQRBuildingListenerSignal& signal);
    void handleDidSelectBuilding(const ZQRDidSelectBuildingSignal& signal);

    std::shared_ptr<ZQRBuildingListener> getMBuildingListener() const { return mBuildingListener.lock(); }

private:
    std::weak_ptr<ZQRBuildingListener> mBuildingListener;
};
