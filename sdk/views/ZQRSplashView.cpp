/*
 * Shows a spinner with a status line below it. Construction builds both; from then on state
 * signals set the text, while didAddView and willRemoveView start and stop the spinner. The two
 * paths don't depend on each other, so the text is already right if a state signal comes before
 * the view is shown.
 */
#include "sdk/views/ZQRSplashView.h"

#include "framework/ZQRMapView.h"
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/Label.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"

namespace {

// The interface's look: the status line's size and its distances from the
// indicator and the sides.
constexpr double kStatusFontSize = 15.0;
constexpr double kStatusBelowIndicator = 12.0;
constexpr double kStatusSideMargin = 20.0;

} // namespace

ZQRSplashView::ZQRSplashView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

ZQRSplashView::~ZQRSplashView()
{
    // Covers destruction while the screen is still shown. The indicator is handed out as a shared
    // pointer, so it can outlive this object and would otherwise go on spinning.
    if (mActivityIndicatory)
        mActivityIndicatory->stopAnimating();
}

void ZQRSplashView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRSplashView>().handles(&ZQRSplashView::handleState);
}

void ZQRSplashView::load()
{
    // The interface "zqr_splash_view": the container with its two outlets.
    auto container = std::make_shared<platform::View>(platform::Rect{});
    mActivityIndicatory = std::make_shared<platform::ActivityIndicatorView>();
    mStatusLabel = std::make_shared<platform::Label>();
    mStatusLabel->setFontSize(kStatusFontSize);
    mStatusLabel->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    mStatusLabel->setNumberOfLines(0);
    container->addSubview(mActivityIndicatory);
    container->addSubview(mStatusLabel);
    setContainerView(container);
    for (const std::shared_ptr<platform::View>& subview : container->getSubviews())
        subview->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Only the indicator is centred. The status line hangs 12 below it with no bottom constraint,
    // so a longer text grows downwards and leaves the spinner where it is.
    platform::LayoutConstraint::activate({
        mActivityIndicatory->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
        mActivityIndicatory->centerYAnchor().constraintEqualTo(container->centerYAnchor()),
        mStatusLabel->topAnchor().constraintEqualTo(mActivityIndicatory->bottomAnchor(), kStatusBelowIndicator),
        mStatusLabel->leadingAnchor().constraintEqualTo(container->leadingAnchor(), kStatusSideMargin),
        mStatusLabel->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -kStatusSideMargin),
    });
}

std::string ZQRSplashView::statusKeyForState(int64_t state)
{
    switch (state) {
    case ZQRStateClass::eUpdateBundle:
        return "SplashView.UpdatingBundle";
    case ZQRStateClass::eLoadMap:
        return "SplashView.LoadingMap";
    case ZQRStateClass::eLoadParameters:
        return "SplashView.LoadingParameters";
    case ZQRStateClass::eSelectDataset:
        return "SplashView.SelectingDataset";
    default:
        // The empty key tells handleState to clear the line.
        return {};
    }
}

void ZQRSplashView::handleState(const ZQRStateSignal& signal)
{
    const std::string key = statusKeyForState(signal.getNewState());
    // An empty key is never looked up. Setting an empty text instead keeps the previous state's
    // status from staying on the line.
    mStatusLabel->setText(key.empty() ? std::string() : ZQRMapView::localizedString(key));
}

void ZQRSplashView::didAddView(platform::View&)
{
    // The alpha of 0 makes the container transparent, so what lies behind it stays visible around
    // the spinner and text.
    getView()->setBackgroundColor(platform::Color{0.0, 0.0, 0.0, 0.0});
    mActivityIndicatory->setStyle(platform::ActivityIndicatorView::Style::eGray);
    // Runs each time the view is added, which restarts the spinner after willRemoveView has
    // stopped it.
    mActivityIndicatory->startAnimating();
}

void ZQRSplashView::willRemoveView()
{
    mActivityIndicatory->stopAnimating();
}
