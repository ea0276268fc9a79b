/*
 * Adds nothing to the container base at construction, and registers the class without attaching
 * any signal handler.
 */
#include "sdk/screens/ZQRNavigationView.h"

#include "sdk/framework/ZQRComponentRegistry.h"

ZQRNavigationView::ZQRNavigationView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRNavigationView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRNavigationView>();
}
