#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

class ZQRComponentRegistry;

// The navigation instructions of the route screen ("navigationView"). For now an empty container that the
// choreographer hangs below the navigation header, half the map view high. Main thread only.
class ZQRNavigationView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationView";

    ZQRNavigationView(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);
};
