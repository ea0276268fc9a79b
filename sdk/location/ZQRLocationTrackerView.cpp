/*
 * Shows the tracking button and keeps its enabled state, picture and place in the toggle list in
 * step with incoming signals. A tap changes nothing here: it posts a mode request, and the index
 * and picture follow when the mode's state signal comes back. Locations decide whether the button
 * is enabled. Pictures all go through requestImage, which does nothing until a theme update has
 * supplied the theme loader and the resource manager, so loadTheme asks for the current picture
 * again.
 */
#include "sdk/location/ZQRLocationTrackerView.h"

#include "framework/ZQRLocation.h"
#include "platform/controls/Button.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/View.h"
#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/location/ZQRLocationTrackingButtonToggleModesRequestSignal.h"
#include "sdk/location/ZQRLocationTrackingModeStateSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/views/ZQRElevation.h"

namespace {

// The interface's look: the shadow's elevation and the container's opacity.
constexpr float kElevation = 1.0f;
constexpr double kAlpha = 0.95;

} // namespace

ZQRLocationTrackerView::ZQRLocationTrackerView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

ZQRLocationTrackerView::~ZQRLocationTrackerView() = default;

void ZQRLocationTrackerView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationTrackerView>()
        .handles(&ZQRLocationTrackerView::handleLocationTrackingButtonToggleModesRequest)
        .handles(&ZQRLocationTrackerView::handleLocationTrackingModeState)
        .handles(&ZQRLocationTrackerView::handleLocationData)
        .handles(&ZQRLocationTrackerView::handleThemeUpdated);
}

void ZQRLocationTrackerView::load()
{
    platform::View& container = *getView();
    mTrackerButton = std::make_shared<platform::Button>();
    // Otherwise the autoresizing mask would add constraints of its own, which could conflict with
    // the edge anchors below.
    mTrackerButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The button has to be inside the container before the constraints between the two are
    // activated, since they need a common ancestor.
    container.addSubview(mTrackerButton);
    platform::LayoutConstraint::activate({
        container.widthAnchor().constraintEqualToConstant(mscSize),
        container.heightAnchor().constraintEqualToConstant(mscSize),
        mTrackerButton->leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        mTrackerButton->trailingAnchor().constraintEqualTo(container.trailingAnchor()),
        mTrackerButton->topAnchor().constraintEqualTo(container.topAnchor()),
        mTrackerButton->bottomAnchor().constraintEqualTo(container.bottomAnchor()),
    });
    // Taps reach the button only while the container is on screen, which ends with this component (the base
    // takes the container out).
    mTrackerButton->addAction([this](platform::Button&) { toggleTrackerMode(); });
    mToggleTrackingModes.clear();
    mCurrentToggleTrackingModeIndex = 0;
    // Settles the disabled state; the picture it asks for is skipped, as no resource manager is
    // known during construction.
    enableTrackerButton(false);
}

// The mode is ignored when the button is disabled. requestImage compares names with the ones
// returned here to choose the colours, so the names must stay distinct.
std::string ZQRLocationTrackerView::imageNameForMode(bool enabled, ZQRLocationTrackingMode mode)
{
    if (!enabled)
        return "icon_location_tracker_disabled";
    switch (mode) {
    case ZQRLocationTrackingModeNone:
        return "icon_location_tracker_enabled";
    case ZQRLocationTrackingModeCustom:
        return "icon_location_tracker_enabled_custom";
    case ZQRLocationTrackingModeFollow:
        return "icon_location_tracker_enabled_follow";
    default:
        return "icon_location_tracker_no_valid_location";
    }
}

// Both components are looked up afresh on each theme update. One that is absent or of another type
// casts to null, and requestImage then asks for nothing.
void ZQRLocationTrackerView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    loadTheme();
}

void ZQRLocationTrackerView::loadTheme()
{
    platform::View& container = *getView();
    container.setCornerRadius(mscCornerRadius);
    if (const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock())
        if (const std::optional<platform::Color> color = theme->colorPrimaryLight())
            container.setBackgroundColor(*color);
    requestImage(imageNameForMode(false, ZQRLocationTrackingModeNone));
    ZQRElevation::setElevation(container, kElevation);
    container.setAlpha(kAlpha);
    // Applies the unchanged state again so that its picture is fetched in the new colours. For an
    // enabled button this request is newer than the disabled picture's above, which is then
    // dropped on arrival; if a colour it needs is missing, no newer request is made and the
    // disabled picture stands.
    enableTrackerButton(mEnabled);
}

void ZQRLocationTrackerView::enableTrackerButton(bool enabled)
{
    mEnabled = enabled;
    mTrackerButton->setEnabled(enabled);
    if (enabled)
        updateTrackerButtonIcon(getCurrentTrackingMode());
    else
        requestImage(imageNameForMode(false, ZQRLocationTrackingModeNone));
}

void ZQRLocationTrackerView::updateTrackerButtonIcon(ZQRLocationTrackingMode mode)
{
    requestImage(imageNameForMode(true, mode));
}

void ZQRLocationTrackerView::requestImage(const std::string& name)
{
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (!resources || !theme)
        return;
    // The name alone decides the colours. Disabled uses the disabled colour for foreground and
    // stroke; enabled without tracking keeps that foreground but takes the secondary text colour
    // as stroke; custom and follow use the accent colour with that same stroke.
    const bool disabledLook = name == imageNameForMode(false, ZQRLocationTrackingModeNone);
    const bool accented = name == imageNameForMode(true, ZQRLocationTrackingModeCustom) ||
                          name == imageNameForMode(true, ZQRLocationTrackingModeFollow);
    const std::optional<platform::Color> foreground =
        accented ? theme->colorAccent() : theme->buttonColorDisabled();
    const std::optional<platform::Color> background = theme->colorAccentInverse();
    const std::optional<platform::Color> stroke =
        disabledLook ? theme->buttonColorDisabled() : theme->textColorSecondary();
    // Returning before a ticket is taken leaves an earlier request the latest, so its picture can
    // still be shown.
    if (!foreground || !background || !stroke)
        return;
    const ZQRLatestRequest::Ticket ticket = mImageRequests.next();
    // The callback may run after this view is gone, so it holds the button weakly and does not
    // capture the view.
    std::weak_ptr<platform::Button> button = mTrackerButton;
    resources->getImage(name, *foreground, *background, *stroke,
                        [ticket, button](const ZQRResourceManager::ImagePtr& image) {
                            const std::shared_ptr<platform::Button> target = button.lock();
                            // Drops a picture overtaken by a newer request. A null image leaves
                            // the button's previous picture in place.
                            if (!ticket.isLatest() || !target || !image)
                                return;
                            target->setBackgroundImage(*image, platform::Button::State::eNormal);
                        });
}

ZQRLocationTrackingMode ZQRLocationTrackerView::getCurrentTrackingMode() const
{
    // Also covers the empty list, where index 0 is not below size 0.
    if (mCurrentToggleTrackingModeIndex >= mToggleTrackingModes.size())
        return ZQRLocationTrackingModeNone;
    return mToggleTrackingModes[mCurrentToggleTrackingModeIndex];
}

void ZQRLocationTrackerView::toggleTrackerMode()
{
    // Never empty once the bridge has started (it posts its toggle list first); an empty list asks for nothing.
    if (mToggleTrackingModes.empty())
        return;
    // With three modes, index 0 leads to 1, while index 2 gives 3, which is not below the size,
    // and so wraps to 0.
    const size_t next = mCurrentToggleTrackingModeIndex + 1 < mToggleTrackingModes.size()
                            ? mCurrentToggleTrackingModeIndex + 1
                            : 0;
    // The index is not advanced here, so two quick taps before the state signal returns ask for
    // the same mode twice.
    sendLocationTrackingModeRequest(mToggleTrackingModes[next]);
}

void ZQRLocationTrackerView::sendLocationTrackingModeRequest(ZQRLocationTrackingMode mode)
{
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRLocationTrackingModeRequestSignal>(mode), getMapView());
}

void ZQRLocationTrackerView::handleLocationTrackingButtonToggleModesRequest(
    const ZQRLocationTrackingButtonToggleModesRequestSignal& signal)
{
    // An index kept from a longer list could lie past the end of the new one. The first entry
    // counts as current until a state signal names a mode of the list.
    mCurrentToggleTrackingModeIndex = 0;
    mToggleTrackingModes = signal.getMLocationTrackingModes();
}

// A mode outside the list leaves the index alone but still gets its picture. With none and follow
// in the list and index 1, a custom mode shows the custom picture, and the next tap wraps to index
// 0 and asks for none.
void ZQRLocationTrackerView::handleLocationTrackingModeState(const ZQRLocationTrackingModeStateSignal& signal)
{
    const ZQRLocationTrackingMode mode = signal.getMLocationTrackingMode();
    for (size_t index = 0; index < mToggleTrackingModes.size(); ++index)
        if (mToggleTrackingModes[index] == mode) {
            mCurrentToggleTrackingModeIndex = index;
            break;
        }
    // While the button is disabled only the index is updated; enableTrackerButton reads it later
    // to choose the picture.
    if (mEnabled)
        updateTrackerButtonIcon(mode);
}

void ZQRLocationTrackerView::handleLocationData(const ZQRLocationDataSignal& signal)
{
    const bool enable = signal.getMLocation() != nullptr;
    // Acting on changes alone keeps a stream of locations from requesting the same picture each
    // time.
    if (enable != mEnabled)
        enableTrackerButton(enable);
}
