/*
 * Runs the navigation display as a state machine driven by signals, several of which the
 * controller posts itself and acts on only when they are delivered. A route waits in a one-place
 * slot until requestDisplay() finds the display idle, takes the route over and asks for its parts.
 * Three arrivals, in whatever order, then lead through checkDisplayReady() to either ready or
 * destroy, and a finished destroy returns to idle, where a waiting route is taken up. Alongside
 * this, accepted instruction requests become instruction signals that can move the camera, and
 * locations are passed to the engine navigation while one is held.
 */
#include "sdk/navigation/ZQRNavigationController.h"

#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRPosition.h"
#include "routes/ZQRRouteRequest.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/location/ZQRLocationTrackingModeStateSignal.h"
#include "sdk/navigation/ZQRInstructionRequestSignal.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRInstructionsGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationDestroyFinishSignal.h"
#include "sdk/navigation/ZQRNavigationDestroyRequestSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayReadySignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRNavigationListener.h"
#include "sdk/navigation/ZQRNavigationOverlayDestroyedSignal.h"
#include "sdk/navigation/ZQRNavigationOverlayGeneratedSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/utilities/NSWeakTimer.h"

#include <vector>

ZQRNavigationController::ZQRNavigationController(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element), mNavigationListener(new ZQRNavigationListener())
{}

// The listener stays with a navigation that outlives the controller; its weak reference then finds nothing.
ZQRNavigationController::~ZQRNavigationController() = default;

void ZQRNavigationController::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRNavigationController>()
        .handles(&ZQRNavigationController::handleMapLoaded)
        .handles(&ZQRNavigationController::handlePositionUtilsReady)
        .handles(&ZQRNavigationController::handleLocationTrackingModeState)
        .handles(&ZQRNavigationController::handleRouteRequest)
        .handles(&ZQRNavigationController::handleState)
        .handles(&ZQRNavigationController::handleNavigationDisplayRequest)
        .handles(&ZQRNavigationController::handleInstructionsGenerated)
        .handles(&ZQRNavigationController::handleNavigationOverlayGenerated)
        .handles(&ZQRNavigationController::handleNavigationDisplayReady)
        .handles(&ZQRNavigationController::handleNavigationDestroyRequest)
        .handles(&ZQRNavigationController::handleNavigationOverlayDestroyed)
        .handles(&ZQRNavigationController::handleNavigationDestroyFinish)
        .handles(&ZQRNavigationController::handleInstructionRequest)
        .handles(&ZQRNavigationController::handleInstruction)
        .handles(&ZQRNavigationController::handleLocationData);
}

void ZQRNavigationController::handleMapLoaded(const ZQRMapLoadedSignal&)
{
    // Until this arrives the state is eMapNotLoaded, in which requestDisplay() leaves a waiting
    // route in its slot.
    mNavigationState = eIdle;
}

void ZQRNavigationController::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    // Held weakly, so each use locks it first and has to cope with it being gone.
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRNavigationController::handleLocationTrackingModeState(const ZQRLocationTrackingModeStateSignal& signal)
{
    mLocationTrackingMode = signal.getMLocationTrackingMode();
}

// Only stores the route; entering the route state or finishing a destroy is what starts its
// display. The signal itself is kept, which requires that it is owned by a shared_ptr when it is
// delivered.
void ZQRNavigationController::handleRouteRequest(const ZQRRouteRequestSignal& signal)
{
    if (!signal.getMQxNavigation())
        return;
    // One slot: a newer route replaces one that still waits.
    mRouteRequestSignalQueue = std::static_pointer_cast<const ZQRRouteRequestSignal>(signal.shared_from_this());
}

// Route state to route state with a display up: leaving posts a destroy request, and entering then
// finds the state still eDisplayed, so requestDisplay() does nothing yet. The request comes back,
// the overlay answers, and the destroy finish sets eIdle and displays the waiting route.
void ZQRNavigationController::handleState(const ZQRStateSignal& signal)
{
    // Both on one signal from the route state to itself: the shown route goes before the new one comes.
    if (signal.getOldState() == mscRouteState)
        leaveRouteState();
    if (signal.getNewState() == mscRouteState)
        enterRouteState();
}

void ZQRNavigationController::enterRouteState()
{
    mIsRouteState = true;
    requestDisplay();
}

void ZQRNavigationController::leaveRouteState()
{
    mIsRouteState = false;
    // While the display is built, the readiness check destroys it once complete.
    if (mNavigationState == eDisplayed)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRNavigationDestroyRequestSignal>(), getMapView());
}

// Not bound to the route state: a route that waits when a destroy finishes elsewhere is built all the same,
// and the readiness check then destroys it.
void ZQRNavigationController::requestDisplay()
{
    // Demanding eIdle is what keeps two displays from overlapping: while one is being built, shown
    // or destroyed, the route stays in the slot for handleNavigationDestroyFinish() to pick up.
    if (!mRouteRequestSignalQueue || mNavigationState != eIdle)
        return;
    // Changed here rather than when the posted request comes back, so that a second call in
    // between is turned away.
    mNavigationState = eDisplayRequested;
    // Cleared for each display, or arrivals counted for the previous one would make this one ready
    // too early.
    mInstructionsGeneratedReceived = false;
    mNavigationOverlayGeneratedReceived = false;
    mNavigationReadyMinTimerReceived = false;
    mRouteRequest = mRouteRequestSignalQueue->getMRouteRequest();
    mQxNavigation = mRouteRequestSignalQueue->getMQxNavigation();
    // Only now can the controller hand out a weak reference to itself (not yet in its constructor).
    mNavigationListener->setController(weak_from_this());
    // Paired with the removeListener() in handleNavigationDestroyFinish().
    mQxNavigation->addListener(mNavigationListener);
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRNavigationDisplayRequestSignal>(mQxNavigation, 0, mRouteRequest.get(),
                                                            mRouteRequestSignalQueue->getMKeptDestinations()),
        getMapView());
    // With no current instruction, the first one accepted for this display is reported with "none"
    // as its predecessor, which selects the overview camera.
    mCurrentInstructionIndex = ZQRInstructionIndexNone;
    // Emptied last, since the lines above read from it. From here on a filled slot means that a
    // newer route waits, which is how checkDisplayReady() reads it.
    mRouteRequestSignalQueue.reset();
}

void ZQRNavigationController::handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal&)
{
    // The minimum wait starts when the controller's own request is delivered, not when it is
    // posted.
    NSWeakTimer::scheduledTimerWithTimeInterval(mscDisplayReadyMinDelay, shared_from_this(),
                                                &ZQRNavigationController::onDisplayReadyMinTimer, false);
}

void ZQRNavigationController::onDisplayReadyMinTimer()
{
    mNavigationReadyMinTimerReceived = true;
    checkDisplayReady();
}

void ZQRNavigationController::handleInstructionsGenerated(const ZQRInstructionsGeneratedSignal&)
{
    mInstructionsGeneratedReceived = true;
    checkDisplayReady();
}

void ZQRNavigationController::handleNavigationOverlayGenerated(const ZQRNavigationOverlayGeneratedSignal&)
{
    mNavigationOverlayGeneratedReceived = true;
    checkDisplayReady();
}

// Runs after each of the three arrivals and gets past the first check only when the last one is
// in, so their order does not matter. The state stays eDisplayRequested until the signal posted
// here is delivered.
void ZQRNavigationController::checkDisplayReady()
{
    if (!mInstructionsGeneratedReceived || !mNavigationOverlayGeneratedReceived ||
        !mNavigationReadyMinTimerReceived)
        return;
    // A newer route waits, or the route state was left while the display was built: it is taken down at once.
    if (!mRouteRequestSignalQueue && mIsRouteState)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRNavigationDisplayReadySignal>(),
                                                               getMapView());
    else
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRNavigationDestroyRequestSignal>(), getMapView());
}

void ZQRNavigationController::handleNavigationDisplayReady(const ZQRNavigationDisplayReadySignal&)
{
    // Normally the current index is still "none": the request for 0 comes back to
    // handleInstructionRequest(), which posts the signal (0, none), and handleInstruction() then
    // asks for the overview.
    mNavigationState = eDisplayed;
    // An instruction the engine set while the display was built stays current.
    if (mCurrentInstructionIndex == ZQRInstructionIndexNone)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRInstructionRequestSignal>(0),
                                                               getMapView());
}

void ZQRNavigationController::handleNavigationDestroyRequest(const ZQRNavigationDestroyRequestSignal&)
{
    // Blocks requestDisplay() until the destroy finish, whether the request came from leaving the
    // route state or from the readiness check.
    mNavigationState = eDestroyRequested;
}

void ZQRNavigationController::handleNavigationOverlayDestroyed(const ZQRNavigationOverlayDestroyedSignal&)
{
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRNavigationDestroyFinishSignal>(),
                                                           getMapView());
}

void ZQRNavigationController::handleNavigationDestroyFinish(const ZQRNavigationDestroyFinishSignal&)
{
    // The listener is taken off while the navigation is still held; after that, instruction
    // requests and locations are ignored until the next display is requested.
    if (mQxNavigation) {
        mQxNavigation->removeListener(mNavigationListener);
        mQxNavigation = nullptr;
    }
    // Must come before requestDisplay(), which accepts no other state.
    mNavigationState = eIdle;
    requestDisplay();
}

// Honoured whenever a navigation is held, also before its display is ready.
void ZQRNavigationController::handleInstructionRequest(const ZQRInstructionRequestSignal& signal)
{
    // Compared in 64 bits, so a huge index is refused instead of being cut down to a valid one.
    // With 5 instructions, 4 is accepted and 5 ignored; asking for the current one again posts
    // nothing.
    const uint64_t index = signal.getMInstructionIndex();
    if (!mQxNavigation || index >= uint64_t(mQxNavigation->getNumberOfInstructions()) ||
        index == mCurrentInstructionIndex)
        return;
    const uint64_t previous = mCurrentInstructionIndex;
    // Set before the signal goes out, so a repeated request handled in the meantime already counts
    // as a duplicate. Going from 2 to 3 posts the signal (3, 2).
    mCurrentInstructionIndex = index;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRInstructionSignal>(index, previous),
                                                           getMapView());
}

void ZQRNavigationController::handleInstruction(const ZQRInstructionSignal& signal)
{
    // In the other modes the location tracker moves the camera, or nothing does.
    if (mLocationTrackingMode != ZQRLocationTrackingModeNone)
        return;
    // A predecessor of "none" marks the first instruction of a display and so the overview.
    moveCamera(signal.getMPreviousInstructionIndex() == ZQRInstructionIndexNone);
}

void ZQRNavigationController::moveCamera(bool overview)
{
    if (!mQxNavigation)
        return;
    const uint32_t count = mQxNavigation->getNumberOfInstructions();
    // The instruction current now, which a later request may have moved past the signal's.
    const uint64_t first = overview ? 0 : mCurrentInstructionIndex;
    // Also ends the call for a navigation without instructions, where 0 >= 0 holds. Past this
    // check the index fits the 32 bits it is cast to below.
    if (first >= uint64_t(count))
        return;
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction> instruction =
        mQxNavigation->getInstruction(uint32_t(first));
    if (!instruction)
        return;
    // A copy, because the loop replaces the instruction while still comparing against the first
    // one's layer.
    const std::string layerName = instruction->getLayerName();
    std::vector<ZQRCameraTarget> targets;
    // Ends only through its breaks: after one pass without the overview, else at the last
    // instruction or at a change of layer. For layers A, A, B, A the overview takes instructions 0
    // and 1 and stops at 2; the later return to A is not framed.
    for (uint32_t index = uint32_t(first);;) {
        for (const QxEngine::QxPosition& position : instruction->getPositions()) {
            ZQRPosition converted(0.0, 0.0, 0.0);
            // A position that cannot be converted is left out, and the others still count.
            if (positionUtils && positionUtils->convertQxPosition(position, layerName, converted))
                targets.emplace_back(std::move(converted));
        }
        if (!overview || ++index >= count)
            break;
        instruction = mQxNavigation->getInstruction(index);
        // Targets gathered so far are kept when the run ends here.
        if (!instruction || instruction->getLayerName() != layerName)
            break;
    }
    // The block takes the local list by reference and moves it out, so it has to run within this
    // call, and only once.
    std::shared_ptr<const ZQRCameraUpdate> update =
        ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&targets](ZQRCameraUpdateBuilder& builder) {
            builder.setTargets(std::move(targets));
            // The top gets twice the room of the other edges: a 400 by 800 view leaves 400 - 200 =
            // 200 by 800 - 300 = 500 points for the targets.
            builder.setPaddingTop(mscPaddingTop);
            builder.setPaddingBottom(mscPaddingSides);
            builder.setPaddingLeft(mscPaddingSides);
            builder.setPaddingRight(mscPaddingSides);
        });
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRExploreRequestSignal>(std::move(update), !overview), getMapView());
}

void ZQRNavigationController::handleLocationData(const ZQRLocationDataSignal& signal)
{
    // A location can come without a position, and the signal without a location; either way the
    // engine navigation is not updated.
    const std::shared_ptr<const ZQRLocation>& location = signal.getMLocation();
    if (location && location->getPosition())
        updateCurrentPosition(*location->getPosition());
}

void ZQRNavigationController::updateCurrentPosition(const ZQRPosition& position)
{
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    // Nothing is saved up for later: a position that comes before a navigation or the position
    // utilities are there is dropped.
    if (!mQxNavigation || !positionUtils)
        return;
    QxEngine::QxPosition engineReady;
    // The output is used only on success, so a failed conversion leaves the engine at the last
    // position it was given.
    if (!positionUtils->absolutePositionForPosition(position, engineReady))
        return;
    // The engine's listeners may post an instruction request from inside; it acts after this returns.
    mQxNavigation->updateCurrentPosition(engineReady, 0.0);
}
