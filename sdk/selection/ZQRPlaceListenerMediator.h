#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRDidSelectPlaceMediatorRequestSignal;
class ZQRPlaceListener;
class ZQRPlaceListenerSignal;

// Offers each selected place to the host's place listener (ZQRPlaceListener, set through the map view) and
// answers every request with ZQRDidSelectPlaceMediatorReplySignal, posted asynchronously with the map view as
// sender: consumed when the listener has the operation and says so, not consumed otherwise (no listener, a
// listener the host let go, or one without the operation). Holds the listener without owning it. Main
// thread only; the host's call runs inside the handler.
class ZQRPlaceListenerMediator : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceListenerMediator";

    // Calls load().
    ZQRPlaceListenerMediator(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    // The signal's listener replaces the one held; an empty one clears it.
    void handlePlaceListener(const ZQRPlaceListenerSignal& signal);
    void handleDidSelectPlaceMediatorRequest(const ZQRDidSelectPlaceMediatorRequestSignal& signal);

    std::shared_ptr<ZQRPlaceListener> getMPlaceListener() const { return mPlaceListener.lock(); }

private:
    std::weak_ptr<ZQRPlaceListener> mPlaceListener;
};
