/*
 * Forwards construction to the container base unchanged and adds the class to the registry, with
 * no signal handlers attached.
 */
#include "sdk/screens/ZQRLocatePlaceButtonView.h"

#include "sdk/framework/ZQRComponentRegistry.h"

ZQRLocatePlaceButtonView::ZQRLocatePlaceButtonView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRLocatePlaceButtonView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocatePlaceButtonView>();
}
