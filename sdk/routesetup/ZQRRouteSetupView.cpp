#include "sdk/routesetup/ZQRRouteSetupView.h"

#include "sdk/framework/ZQRComponentRegistry.h"

ZQRRouteSetupView::ZQRRouteSetupView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRRouteSetupView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRRouteSetupView>();
}
