#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <string>

class ZQRComponentRegistry;
class ZQRLifeCycleListener;
class ZQRLifeCycleListenerSignal;
class ZQRMapReadyForPlaceUpdateSignal;
class ZQRPlaceInfoSignal;
class ZQRRouteRequestSignal;
class ZQRRouteResult;
class ZQRStateSignal;

// Tells the host's life-cycle listener about loading and the screens: the place-update turn while place
// data loads, the map loaded (state 4) and shown (state 5), and each screen entered (states 6 to 9, with
// the place id or route of the last place information or route request seen). Only the new state counts; a
// state entered again reports again. While place data loads it answers ZQRMapReadyForPlaceUpdateSignal with
// ZQRMapReadyForPlaceUpdateReplySignal (asynchronously, the map view as sender) whether or not anyone
// listens, so that loading goes on. Holds the listener without owning it. Main thread.
class ZQRLifeCycleListenerMediator : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRLifeCycleListenerMediator";

    // Calls load().
    ZQRLifeCycleListenerMediator(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    void handleLifeCycleListener(const ZQRLifeCycleListenerSignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void handleMapReadyForPlaceUpdate(const ZQRMapReadyForPlaceUpdateSignal& signal);
    void handlePlaceInfo(const ZQRPlaceInfoSignal& signal);
    void handleRouteRequest(const ZQRRouteRequestSignal& signal);

    std::shared_ptr<ZQRLifeCycleListener> getMLifeCycleListener() const { return mLifeCycleListener.lock(); }
    const std::string& getMPlaceInfoPlaceID() const { return mPlaceInfoPlaceID; }
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }

private:
    std::weak_ptr<ZQRLifeCycleListener> mLifeCycleListener;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    std::string mPlaceInfoPlaceID;
};
