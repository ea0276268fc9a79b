#pragma once
#include "framework/ZQRPlaceInfoInterface.h"
#include "sdk/framework/ZQRComponent.h"

class ZQRComponentRegistry;

// Serves the map view's showPlaceInfo ("placeInfoAPIBridge"): the place is selected as if picked, without a
// position (ZQRDidSelectPlaceSignal, asynchronously, with the map view as sender), so it takes the same way
// as a pick, the host's place listener included. Main thread only.
class ZQRPlaceInfoAPIBridge : public ZQRComponent, public ZQRPlaceInfoInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceInfoAPIBridge";

    // Calls load().
    ZQRPlaceInfoAPIBridge(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    void showPlaceInfo(const std::string& placeID) override;
};
