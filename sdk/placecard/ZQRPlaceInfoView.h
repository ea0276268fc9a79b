#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The place information sheet ("placeInfoView"). For now an empty container; the choreographer gives it
// its place at the bottom of the map view. Main thread only.
class ZQRPlaceInfoView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceInfoView";

    ZQRPlaceInfoView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);
};
