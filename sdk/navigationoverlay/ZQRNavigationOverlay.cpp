/*
 * Keeps the drawings of a navigation, grouped by instruction index, in step with the signals it
 * hears. Map, parameter, position and theme signals supply what the decorators are built from; a
 * display request then stores the navigation and posts the building to the main run loop, which
 * announces the result with a generated signal. The display-ready signal brings the hidden
 * decorators up to date and shows them, and instruction signals refresh those affected. A destroy
 * request posts the teardown, which ends with a destroyed signal.
 */
#include "sdk/navigationoverlay/ZQRNavigationOverlay.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "platform/runtime/RunLoop.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRNavigationDestroyRequestSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayReadySignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRNavigationOverlayDestroyedSignal.h"
#include "sdk/navigation/ZQRNavigationOverlayGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/navigationoverlay/ZQRChangeFloorLabelInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRManeuverInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRPathInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRPinInstructionDecorator.h"
#include "sdk/overlays/ZQROverlayViewManager.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRRoutingParams.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <algorithm>

ZQRNavigationOverlay::ZQRNavigationOverlay(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRNavigationOverlay::~ZQRNavigationOverlay()
{
    // Nobody hears the destroyed signal of a component that goes away; the decorators still leave the map.
    forEachDecorator([](ZQRInstructionDecorator& decorator) { decorator.dispose(); });
    mNavigationOverlay.clear();
    mQxNavigation = nullptr;
    mQxApplication = nullptr;
    mQxEngine = nullptr;
    mQxInstanceFactory = nullptr;
    mQxLayerManager = nullptr;
}

// Ties each handler to the signal type it takes as its parameter; a new handler has to be added to
// this list as well.
void ZQRNavigationOverlay::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRNavigationOverlay>()
        .handles(&ZQRNavigationOverlay::handleMapLoaded)
        .handles(&ZQRNavigationOverlay::handleParametersLoaded)
        .handles(&ZQRNavigationOverlay::handlePositionUtilsReady)
        .handles(&ZQRNavigationOverlay::handleThemeUpdated)
        .handles(&ZQRNavigationOverlay::handleNavigationDisplayRequest)
        .handles(&ZQRNavigationOverlay::handleNavigationDisplayReady)
        .handles(&ZQRNavigationOverlay::handleInstruction)
        .handles(&ZQRNavigationOverlay::handleNavigationDestroyRequest);
}

// The visitor must not add or remove decorators, as that would upset the loops over them. Entries
// are dereferenced unchecked, which holds because generateDecorators stores only what make_shared
// returned.
template <class Visit> void ZQRNavigationOverlay::forEachDecorator(Visit visit) const
{
    for (const auto& [index, decorators] : mNavigationOverlay)
        for (const std::shared_ptr<ZQRInstructionDecorator>& decorator : decorators)
            visit(*decorator);
}

// Each step depends on the one before, so without an application or an engine the remaining
// members become null instead of keeping those of an earlier map.
void ZQRNavigationOverlay::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
    mQxEngine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    mQxInstanceFactory = mQxEngine ? mQxEngine->getInstanceFactory() : nullptr;
    mQxLayerManager = mQxEngine ? mQxEngine->getLayerManager() : nullptr;
}

void ZQRNavigationOverlay::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mAppParams = signal.getMAppParams();
    mVenueLayout = signal.getMVenueLayout();
    // The components are found by name and then cast: one that is absent or of another class
    // leaves the member empty.
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    mOverlayViewManager =
        std::dynamic_pointer_cast<ZQROverlayViewManager>(getTopLevelComponent("overlayViewManager"));
}

// Decorators that already exist are not told; they keep the position utilities handed to them when
// they were made.
void ZQRNavigationOverlay::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

// The dictionary is rebuilt before it is handed out. If nothing is drawn yet, it simply waits in
// the member for the decorators made later.
void ZQRNavigationOverlay::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    loadTheme();
    updateThemeNavigation(static_cast<int32_t>(mCurrentInstructionIndex));
}

// Only stores the request. The building reads the members when it runs, so two requests in quick
// succession both build from the later navigation, the second replacing the first's decorators.
void ZQRNavigationOverlay::handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal)
{
    mQxNavigation = signal.getMQxNavigation();
    mCurrentInstructionIndex = signal.getMInstructionIndex();
    createNavigation();
}

void ZQRNavigationOverlay::handleNavigationDisplayReady(const ZQRNavigationDisplayReadySignal&)
{
    mNavigationDisplayReady = true;
    // Before showing, so that the markers first appear with the size and order that suit the
    // current instruction.
    updateNavigationAll(static_cast<int32_t>(mCurrentInstructionIndex));
    setNavigationVisible(true);
}

void ZQRNavigationOverlay::handleInstruction(const ZQRInstructionSignal& signal)
{
    // Saved before it is overwritten, since the update needs both ends of the move. Until the
    // display is ready only the index is kept, and handleNavigationDisplayReady applies it.
    const uint64_t previous = mCurrentInstructionIndex;
    mCurrentInstructionIndex = signal.getMInstructionIndex();
    if (mNavigationDisplayReady)
        updateNavigationWithPreviousInstruction(static_cast<int32_t>(previous),
                                                static_cast<int32_t>(mCurrentInstructionIndex));
}

void ZQRNavigationOverlay::handleNavigationDestroyRequest(const ZQRNavigationDestroyRequestSignal&)
{
    // Cleared at once, not in the posted teardown, so that instruction signals arriving in between
    // no longer update decorators about to go.
    mNavigationDisplayReady = false;
    destroyNavigationAsync();
}

void ZQRNavigationOverlay::createNavigation()
{
    // The overlay may be gone by the time the run loop gets to this; the weak reference turns the
    // call into nothing and does not prolong its life.
    platform::RunLoop::main().post([weak = weak_from_this()] {
        if (const std::shared_ptr<ZQRNavigationOverlay> overlay = weak.lock())
            overlay->generateDecorators();
    });
}

// Makes each instruction's decorators, still off the map. For an ordinary maneuver, a go-up and an
// end, the first gets the start pin, a maneuver marker and a path, the second a floor bubble, a
// maneuver marker and a path, the third an end pin and a path. Without a navigation the old
// decorators still go and the generated signal is still posted.
void ZQRNavigationOverlay::generateDecorators()
{
    // Without routing parameters a width of 1 keeps the marker scales above zero.
    const double routeWidth =
        mAppParams && mAppParams->getMRoutingParams() ? mAppParams->getMRoutingParams()->getMRouteWidth() : 1.0;
    // A display asked for while another is drawn replaces it whole: no decorator of the earlier one stays on
    // the map under an index the new navigation does not reach.
    forEachDecorator([](ZQRInstructionDecorator& decorator) { decorator.dispose(); });
    mNavigationOverlay.clear();
    const uint32_t count = mQxNavigation ? mQxNavigation->getNumberOfInstructions() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        Decorators decorators;
        const ZQRPathInstructionDecorator::Instruction instruction = mQxNavigation->getInstruction(i);
        const int32_t type = ZQRNavigationUtils::correctManeuverType(mQxNavigation, i);
        // In addition to the drawing for the instruction's own type: a route of a single end
        // instruction has both pins.
        if (i == 0)
            decorators.push_back(std::make_shared<ZQRPinInstructionDecorator>(
                mResourceManager, mPositionUtils, instruction, mQxApplication, eStart, mColorDictionary));
        // The bubble also takes the instruction after the floor change, so a change in last place
        // gets none; the bound keeps getInstruction within the count.
        if ((type == eGoUp || type == eGoDown) && i + 1 < count)
            decorators.push_back(std::make_shared<ZQRChangeFloorLabelInstructionDecorator>(
                mResourceManager, mPositionUtils, instruction, mQxNavigation->getInstruction(i + 1),
                mQxApplication, type, routeWidth, mOverlayViewManager.lock(), mVenueLayout, mColorDictionary));
        if (type == eWaypoint || type == eEnd)
            decorators.push_back(std::make_shared<ZQRPinInstructionDecorator>(
                mResourceManager, mPositionUtils, instruction, mQxApplication, type, mColorDictionary));
        else
            decorators.push_back(std::make_shared<ZQRManeuverInstructionDecorator>(
                mResourceManager, mPositionUtils, instruction, mQxApplication, type, routeWidth,
                mColorDictionary));
        decorators.push_back(std::make_shared<ZQRPathInstructionDecorator>(
            mResourceManager, mPositionUtils, routeWidth, instruction, mQxApplication, mColorDictionary));
        mNavigationOverlay[static_cast<int32_t>(i)] = std::move(decorators);
    }
    // Posted after the map of decorators is complete, so whoever answers the signal finds them
    // all. With no map view there is nobody to address and nothing is posted.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRNavigationOverlayGeneratedSignal>(), mapView);
}

void ZQRNavigationOverlay::destroyNavigationAsync()
{
    platform::RunLoop::main().post([weak = weak_from_this()] {
        if (const std::shared_ptr<ZQRNavigationOverlay> overlay = weak.lock())
            overlay->destroyNavigation();
    });
}

// Disposal comes before the clearing, because dropping a reference is not what takes a drawing off
// the map. With the navigation let go as well, building again yields no decorators until another
// request supplies one.
void ZQRNavigationOverlay::destroyNavigation()
{
    forEachDecorator([](ZQRInstructionDecorator& decorator) { decorator.dispose(); });
    mNavigationOverlay.clear();
    mQxNavigation = nullptr;
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRNavigationOverlayDestroyedSignal>(), mapView);
}

void ZQRNavigationOverlay::updateNavigationAll(int32_t currentInstruction)
{
    forEachDecorator(
        [currentInstruction](ZQRInstructionDecorator& decorator) { decorator.update(currentInstruction); });
}

// Going from 2 to 5 updates 2, 3, 4 and 5, and going back from 5 to 2 the same four. An
// instruction outside the range was on the same side of the current one before the move, so it
// stays past or future. Equal indices update just that instruction.
void ZQRNavigationOverlay::updateNavigationWithPreviousInstruction(int32_t previous, int32_t current)
{
    const int32_t low = std::min(previous, current);
    const int32_t high = std::max(previous, current);
    for (const auto& [index, decorators] : mNavigationOverlay) {
        if (index < low || index > high)
            continue;
        for (const std::shared_ptr<ZQRInstructionDecorator>& decorator : decorators)
            decorator->update(current);
    }
}

// Covers hidden decorators too, so that they do not appear later in the old colours.
void ZQRNavigationOverlay::updateThemeNavigation(int32_t currentInstruction)
{
    forEachDecorator([this, currentInstruction](ZQRInstructionDecorator& decorator) {
        decorator.updateColors(currentInstruction, mColorDictionary);
    });
}

void ZQRNavigationOverlay::setNavigationVisible(bool visible)
{
    forEachDecorator([visible](ZQRInstructionDecorator& decorator) { decorator.setVisible(visible); });
}

// Puts a new dictionary in place and leaves the old one unaltered, as decorators may share it
// until updateColors reaches them. If the loader is gone, the previous colours stay in use.
void ZQRNavigationOverlay::loadTheme()
{
    if (const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock())
        mColorDictionary = ZQRNavigationColors::dictionaryFromTheme(*theme);
}
