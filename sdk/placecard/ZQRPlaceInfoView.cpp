#include "sdk/placecard/ZQRPlaceInfoView.h"

#include "sdk/framework/ZQRComponentRegistry.h"

ZQRPlaceInfoView::ZQRPlaceInfoView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRPlaceInfoView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceInfoView>();
}
