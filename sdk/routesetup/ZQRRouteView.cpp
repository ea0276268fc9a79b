#include "sdk/routesetup/ZQRRouteView.h"

#include "sdk/framework/ZQRComponentRegistry.h"

ZQRRouteView::ZQRRouteView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRRouteView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRRouteView>();
}
