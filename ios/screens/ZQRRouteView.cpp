/*
 * Makes the route view available to the registry; construction is left to the container base.
 */
#include "screens/ZQRRouteView.h"

#include "framework/ZQRComponentRegistry.h"

ZQRRouteView::ZQRRouteView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRRouteView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRRouteView>();
}
