/*
 * Registers a container view component that takes no signals and pins its view to a fixed square.
 */
#include "camera/ZQRLocationTrackerView.h"

#include "framework/ZQRComponentRegistry.h"
#include "platform/LayoutConstraint.h"
#include "platform/View.h"

ZQRLocationTrackerView::ZQRLocationTrackerView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRLocationTrackerView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationTrackerView>();
}

void ZQRLocationTrackerView::layoutContent(platform::View&)
{
    // The view must exist by now, since the pointer is dereferenced without a test. Both
    // constraints use mscSize, which keeps width and height equal.
    platform::View& container = *getView();
    platform::LayoutConstraint::activate({
        container.widthAnchor().constraintEqualToConstant(mscSize),
        container.heightAnchor().constraintEqualToConstant(mscSize),
    });
}
