#include "sdk/selector/ZQRSelectorView.h"

#include "platform/layout/LayoutConstraint.h"
#include "platform/views/View.h"
#include "sdk/framework/ZQRComponentRegistry.h"

ZQRSelectorView::ZQRSelectorView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{}

void ZQRSelectorView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRSelectorView>();
}

namespace {

// The closed pill: its band above the safe area's bottom, and its margin on each side of the name.
constexpr double kClosedTopAboveSafeBottom = 74.0;
constexpr double kClosedBottomAboveSafeBottom = 30.0;
constexpr double kClosedNameMargin = 20.0;

} // namespace

void ZQRSelectorView::layoutContent(platform::View& mapView)
{
    platform::View& container = *getView();
    container.setCornerRadius(mscClosedCornerSize);
    platform::LayoutGuide& safeArea = mapView.getSafeAreaLayoutGuide();
    platform::LayoutConstraint::activate({
        container.topAnchor().constraintEqualTo(safeArea.bottomAnchor(), -kClosedTopAboveSafeBottom),
        container.bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -kClosedBottomAboveSafeBottom),
        container.centerXAnchor().constraintEqualTo(mapView.centerXAnchor()),
        container.widthAnchor().constraintEqualToConstant(2.0 * kClosedNameMargin),
    });
}
