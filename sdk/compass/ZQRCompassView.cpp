/*
 * Shows a round compass button whose icon turns with a direction and whose colours tell whether
 * the device heading is on. A tap only posts a request; the icon's colours and the stored flag
 * change when the state signal comes back. Device headings and the camera's bearing both feed
 * updateCompassView(), so the icon shows whichever arrived last. The theme signal supplies the
 * theme and resource components, and until it has come no icon can be drawn.
 */
#include "sdk/compass/ZQRCompassView.h"

#include "camera/ZQRCameraContext.h"
#include "platform/animation/ViewAnimation.h"
#include "platform/controls/Button.h"
#include "platform/layout/Geometry.h"
#include "platform/layout/LayoutConstraint.h"
#include "sdk/cameracontrol/ZQRCameraManager.h"
#include "sdk/cameracontrol/ZQRCameraReadySignal.h"
#include "sdk/compass/ZQRCompassDataSignal.h"
#include "sdk/compass/ZQRCompassDataSource.h"
#include "sdk/compass/ZQRCompassRequestSignal.h"
#include "sdk/compass/ZQRCompassStateSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRCameraContextUpdateSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/views/ZQRElevation.h"

namespace {

// The raised circle's look.
constexpr double kCompassAlpha = 0.95;
constexpr float kCompassElevation = 1.0f;
constexpr double kCompassCornerRadius = 22.0;
// Degrees to radians, negated: the icon turns against the heading to keep pointing north.
constexpr double kNegativeRadiansPerDegree = -0.017453292519943295;

} // namespace

ZQRCompassView::ZQRCompassView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

void ZQRCompassView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRCompassView>()
        .handles(&ZQRCompassView::handleCompassState)
        .handles(&ZQRCompassView::handleCompassData)
        .handles(&ZQRCompassView::handleCameraContextUpdate)
        .handles(&ZQRCompassView::handleCameraReady)
        .handles(&ZQRCompassView::handleThemeUpdated);
}

void ZQRCompassView::load()
{
    platform::View& container = *getView();
    mCompassButton = std::make_shared<platform::Button>();
    // Otherwise the platform would derive constraints from the button's frame, and these would
    // conflict with the ones activated below.
    mCompassButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The button is shared and may outlive this component. The member is the lasting owner of this
    // small holder, so it expires with the component, and a tap after that does nothing. Capturing
    // the shared pointer itself would keep the holder alive with a dangling address inside.
    mSelf = std::make_shared<ZQRCompassView*>(this);
    mCompassButton->addAction([self = std::weak_ptr<ZQRCompassView*>(mSelf)](platform::Button&) {
        if (const std::shared_ptr<ZQRCompassView*> compass = self.lock())
            (*compass)->toggleCompassMode();
    });
    // Decided once at load. Without a compass the button cannot be tapped, but its icon still
    // turns with the camera's bearing.
    mCompassButton->setEnabled(ZQRCompassDataSource::isCompassAvailable());
    container.addSubview(mCompassButton);
    // The container has a fixed size and the button takes its size and centre from it, so a change
    // of mscSize resizes both.
    platform::LayoutConstraint::activate({
        container.widthAnchor().constraintEqualToConstant(mscSize),
        container.heightAnchor().constraintEqualToConstant(mscSize),
        mCompassButton->widthAnchor().constraintEqualTo(container.widthAnchor()),
        mCompassButton->heightAnchor().constraintEqualTo(container.heightAnchor()),
        mCompassButton->centerXAnchor().constraintEqualTo(container.centerXAnchor()),
        mCompassButton->centerYAnchor().constraintEqualTo(container.centerYAnchor()),
    });
}

void ZQRCompassView::loadTheme()
{
    platform::View& container = *getView();
    // Without a theme or its colour the background stays as it is; the rest of the look is applied
    // all the same.
    if (const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock()) {
        if (const std::optional<platform::Color> color = theme->colorPrimaryLight())
            container.setBackgroundColor(*color);
    }
    container.setAlpha(kCompassAlpha);
    ZQRElevation::setElevation(container, kCompassElevation);
    container.setCornerRadius(kCompassCornerRadius);
    // Requested again with the current state, because a new theme may bring new colours for the
    // same icon.
    setCompassImage(mIsCompassEnabled);
}

void ZQRCompassView::toggleCompassMode()
{
    // The opposite of the last announced state, not of the last request: two quick taps while it
    // is off both ask for on.
    requestCompassModeChange(!mIsCompassEnabled);
}

void ZQRCompassView::requestCompassModeChange(bool enabled)
{
    // Nothing is changed in the view here, so a refused request leaves the icon showing the true
    // state.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRCompassRequestSignal>(enabled),
                                                           getMapView());
}

void ZQRCompassView::setCompassImage(bool enabled)
{
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (!resourceManager || !theme)
        return;
    // Only the foreground depends on the state. When off it equals the stroke, since both use the
    // disabled button colour.
    const std::optional<platform::Color> foreground =
        enabled ? theme->colorAccent() : theme->buttonColorDisabled();
    const std::optional<platform::Color> background = theme->colorAccentInverse();
    const std::optional<platform::Color> stroke = theme->buttonColorDisabled();
    // All three colours are needed; if one is missing, the image already shown stays.
    if (!foreground || !background || !stroke)
        return;
    // The button, not the component: the image may come after the component has gone.
    const std::weak_ptr<platform::Button> button = mCompassButton;
    resourceManager->getImage(
        mscImageName, *foreground, *background, *stroke, [button](const ZQRResourceManager::ImagePtr& image) {
            // A null image also leaves the present one in place.
            if (const std::shared_ptr<platform::Button> shown = button.lock(); shown && image)
                shown->setBackgroundImage(*image, platform::Button::State::eNormal);
        });
}

void ZQRCompassView::updateCompassView(double degrees)
{
    // Camera updates can repeat the same bearing, for instance when only the position changed;
    // these start no new animation.
    if (mShownDegrees == degrees)
        return;
    // Holds the angle being turned to, not the one visible while the animation runs.
    mShownDegrees = degrees;
    const std::shared_ptr<platform::Button> button = mCompassButton;
    // The block captures by reference, so it depends on animate() running it before returning.
    platform::ViewAnimation::animate(mscRotationSeconds, 0.0, platform::ViewAnimation::Curve::eLinear, [&] {
        // A direction of 90 becomes about -1.571 radians, a quarter turn against the heading. The
        // rotation is absolute, so successive updates do not add up.
        button->setTransform(platform::AffineTransform::rotation(degrees * kNegativeRadiansPerDegree));
    });
}

void ZQRCompassView::handleCompassState(const ZQRCompassStateSignal& signal)
{
    setCompassImage(signal.getMEnabled());
    // Kept for the next tap, which asks for the opposite, and for redrawing after a theme change.
    mIsCompassEnabled = signal.getMEnabled();
}

void ZQRCompassView::handleCompassData(const ZQRCompassDataSignal& signal)
{
    updateCompassView(signal.getMDirection());
}

void ZQRCompassView::handleCameraContextUpdate(const ZQRCameraContextUpdateSignal&)
{
    // Empty until the camera-ready signal has come, and again once the manager is gone; the icon
    // then keeps its angle.
    const std::shared_ptr<ZQRCameraManager> cameraManager = mCameraManager.lock();
    if (!cameraManager)
        return;
    if (const std::shared_ptr<ZQRCameraContext> context = cameraManager->getCameraContext())
        updateCompassView(context->getBearing());
}

void ZQRCompassView::handleCameraReady(const ZQRCameraReadySignal& signal)
{
    mCameraManager = signal.getMCameraManager();
}

void ZQRCompassView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // Both are looked up before loadTheme(), since setCompassImage() gives up unless it has the
    // two of them. A component of another type under either name casts to null and counts as
    // missing.
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    loadTheme();
}
