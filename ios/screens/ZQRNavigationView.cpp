/*
 * Registers a container view component that passes its arguments to the base and handles no
 * signals itself.
 */
#include "screens/ZQRNavigationView.h"

#include "framework/ZQRComponentRegistry.h"

ZQRNavigationView::ZQRNavigationView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRNavigationView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRNavigationView>();
}
