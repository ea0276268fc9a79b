/*
 * Shows the latest error text in a label centred on a themed background. Construction builds the
 * container and label once, and the two signal handlers then change them in place: one sets the
 * text, the other the colours. Neither handler adds or removes the view, so both work while the
 * screen is hidden.
 */
#include "sdk/views/ZQRErrorView.h"

#include "framework/ZQRMapView.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/Label.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"

namespace {

// The interface's look: the text's size and its distance from the sides.
constexpr double kErrorFontSize = 17.0;
constexpr double kErrorSideMargin = 20.0;

} // namespace

ZQRErrorView::ZQRErrorView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    // The handlers use mErrorLabel without a null check, so the label has to exist before the
    // first signal arrives.
    load();
}

void ZQRErrorView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRErrorView>().handles(&ZQRErrorView::handleError).handles(&ZQRErrorView::handleThemeUpdated);
}

void ZQRErrorView::load()
{
    // The interface "zqr_error_view": the container with its outlet.
    auto container = std::make_shared<platform::View>(platform::Rect{});
    mErrorLabel = std::make_shared<platform::Label>();
    mErrorLabel->setFontSize(kErrorFontSize);
    mErrorLabel->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    mErrorLabel->setNumberOfLines(0);
    container->addSubview(mErrorLabel);
    setContainerView(container);
    // This covers the container's children only, so it has to follow addSubview. The container's
    // own flag is switched off by the choreographer when it lays the screen out.
    for (const std::shared_ptr<platform::View>& subview : container->getSubviews())
        subview->setTranslatesAutoresizingMaskIntoConstraints(false);
    // No height is set, so the label takes it from its text and grows equally up and down. In a
    // container 360 wide the label runs from 20 to 340.
    platform::LayoutConstraint::activate({
        mErrorLabel->centerYAnchor().constraintEqualTo(container->centerYAnchor()),
        mErrorLabel->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kErrorSideMargin),
        mErrorLabel->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -kErrorSideMargin),
    });
}

void ZQRErrorView::handleError(const ZQRErrorSignal& signal)
{
    mErrorLabel->setText(signal.getMessage());
}

void ZQRErrorView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // A component of another type under this id casts to null and is treated like a missing one.
    const auto themeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    if (!themeLoader)
        return;
    mThemeLoader = themeLoader;
    // The two colours are independent: a theme that has only one of them still applies that one.
    if (const std::optional<platform::Color> color = themeLoader->colorPrimaryLight())
        getView()->setBackgroundColor(*color);
    if (const std::optional<platform::Color> color = themeLoader->textColorPrimary())
        mErrorLabel->setTextColor(*color);
}
