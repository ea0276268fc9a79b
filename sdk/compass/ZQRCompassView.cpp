#include "sdk/compass/ZQRCompassView.h"

#include "platform/LayoutConstraint.h"
#include "platform/View.h"
#include "sdk/framework/ZQRComponentRegistry.h"

ZQRCompassView::ZQRCompassView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

void ZQRCompassView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRCompassView>();
}

void ZQRCompassView::load()
{
    platform::View& container = *getView();
    platform::LayoutConstraint::activate({
        container.widthAnchor().constraintEqualToConstant(mscSize),
        container.heightAnchor().constraintEqualToConstant(mscSize),
    });
}
