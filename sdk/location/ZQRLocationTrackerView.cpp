#include "sdk/location/ZQRLocationTrackerView.h"

#include "platform/LayoutConstraint.h"
#include "platform/View.h"
#include "sdk/framework/ZQRComponentRegistry.h"

ZQRLocationTrackerView::ZQRLocationTrackerView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

void ZQRLocationTrackerView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationTrackerView>();
}

void ZQRLocationTrackerView::load()
{
    platform::View& container = *getView();
    platform::LayoutConstraint::activate({
        container.widthAnchor().constraintEqualToConstant(mscSize),
        container.heightAnchor().constraintEqualToConstant(mscSize),
    });
}
