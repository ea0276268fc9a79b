#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The navigation header of the route screen ("routeView"). For now an empty container that the
// choreographer hangs below the top safe margin. Main thread only.
class ZQRRouteView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteView";

    ZQRRouteView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);
};
