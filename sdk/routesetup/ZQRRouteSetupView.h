#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The route set-up screen ("routeSetupView"). For now an empty container covering the map view. Main thread only.
class ZQRRouteSetupView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteSetupView";

    ZQRRouteSetupView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);
};
