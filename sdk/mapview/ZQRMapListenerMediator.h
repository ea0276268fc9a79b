#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRExploreSignal;
class ZQRMapListener;
class ZQRMapListenerSignal;
class ZQRMapTapGestureSignal;

// Tells the host's map listener of every explore (the scene and view mode, whether or not they changed)
// and every tap on the map. Holds the listener without owning it. Main thread.
class ZQRMapListenerMediator : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapListenerMediator";

    // Calls load().
    ZQRMapListenerMediator(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    void handleMapListener(const ZQRMapListenerSignal& signal);
    void handleExplore(const ZQRExploreSignal& signal);
    void handleMapTapGesture(const ZQRMapTapGestureSignal& signal);

    std::shared_ptr<ZQRMapListener> getMMapListener() const { return mMapListener.lock(); }

private:
    std::weak_ptr<ZQRMapListener> mMapListener;
};
