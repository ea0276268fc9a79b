#include "sdk/search/ZQRLocatePlaceView.h"

#include "sdk/framework/ZQRComponentRegistry.h"

ZQRLocatePlaceView::ZQRLocatePlaceView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRLocatePlaceView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocatePlaceView>();
}
