#pragma once
#include "foundation/QxReferenced.h"
#include "framework/ZQRLocationTrackingMode.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/navigation/ZQRInstructionIndex.h"

#include <cstdint>
#include <memory>

class ZQRComponentRegistry;
class ZQRInstructionRequestSignal;
class ZQRInstructionSignal;
class ZQRInstructionsGeneratedSignal;
class ZQRLocationDataSignal;
class ZQRLocationTrackingModeStateSignal;
class ZQRMapLoadedSignal;
class ZQRNavigationDestroyFinishSignal;
class ZQRNavigationDestroyRequestSignal;
class ZQRNavigationDisplayReadySignal;
class ZQRNavigationDisplayRequestSignal;
class ZQRNavigationListener;
class ZQRNavigationOverlayDestroyedSignal;
class ZQRNavigationOverlayGeneratedSignal;
class ZQRPosition;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRRouteRequest;
class ZQRRouteRequestSignal;
class ZQRStateSignal;

namespace QxNavigationModule {
class QxINavigation;
}

// The life of the navigation display ("navigationController"): keeps the route of the last
// ZQRRouteRequestSignal, and in the route state asks the instruction source and the overlay to build their
// parts (ZQRNavigationDisplayRequestSignal), declares the display ready once both have answered and a 1 ms
// main-loop timer has fired (so never within the turn that asked), keeps the current instruction, feeds the
// user's locations to the engine navigation and frames each new instruction with the camera. A newer route,
// or leaving the route state, tears the display down first (destroy request, the overlay's answer, destroy
// finish); a route never shows over another.
//
// Every signal it posts goes asynchronously with its map view as sender, its own three (display request,
// destroy request, destroy finish) included: it acts on them when they come back, after the signals posted
// before them. The current instruction changes only on ZQRInstructionRequestSignal, from the navigation view
// or from the engine navigation through the listener, and each change is one ZQRInstructionSignal.
//
// A route signal without an engine navigation is not kept (no route of the layer comes without one). Main
// thread only; no locks.
class ZQRNavigationController : public ZQRComponent, public std::enable_shared_from_this<ZQRNavigationController>
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationController";

    // The display's life (mNavigationState).
    enum NavigationState : int64_t
    {
        eMapNotLoaded = 0,
        eIdle = 1,
        // The partners are building their parts.
        eDisplayRequested = 2,
        eDisplayed = 3,
        // The overlay is taking its drawing down.
        eDestroyRequested = 4
    };
    // The state machine's route state.
    static constexpr int64_t mscRouteState = 9;
    // Screen points kept free around the framed instruction.
    static constexpr double mscPaddingTop = 200.0;
    static constexpr double mscPaddingSides = 100.0;
    // How long a display waits at least before it is ready, in seconds.
    static constexpr double mscDisplayReadyMinDelay = 0.001;

    ZQRNavigationController(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRNavigationController() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handleLocationTrackingModeState(const ZQRLocationTrackingModeStateSignal& signal);
    void handleRouteRequest(const ZQRRouteRequestSignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal);
    void handleInstructionsGenerated(const ZQRInstructionsGeneratedSignal& signal);
    void handleNavigationOverlayGenerated(const ZQRNavigationOverlayGeneratedSignal& signal);
    void handleNavigationDisplayReady(const ZQRNavigationDisplayReadySignal& signal);
    void handleNavigationDestroyRequest(const ZQRNavigationDestroyRequestSignal& signal);
    void handleNavigationOverlayDestroyed(const ZQRNavigationOverlayDestroyedSignal& signal);
    void handleNavigationDestroyFinish(const ZQRNavigationDestroyFinishSignal& signal);
    void handleInstructionRequest(const ZQRInstructionRequestSignal& signal);
    void handleInstruction(const ZQRInstructionSignal& signal);
    void handleLocationData(const ZQRLocationDataSignal& signal);

    ZQRLocationTrackingMode getLocationTrackingMode() const { return mLocationTrackingMode; }
    // Hands the position, placed at the middle height of its floor, to the displayed navigation; nothing
    // without a navigation or for a position that lies on no floor.
    void updateCurrentPosition(const ZQRPosition& position);

    int64_t getMNavigationState() const { return mNavigationState; }
    bool getMIsRouteState() const { return mIsRouteState; }
    // ZQRInstructionIndexNone until the first instruction of a display is set.
    uint64_t getMCurrentInstructionIndex() const { return mCurrentInstructionIndex; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }
    // The request of the route displayed last; kept after its display is destroyed, until the next.
    const std::shared_ptr<const ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    // The route waiting to be displayed; null when none waits.
    const std::shared_ptr<const ZQRRouteRequestSignal>& getMRouteRequestSignalQueue() const
    {
        return mRouteRequestSignalQueue;
    }

private:
    // Displays the waiting route when the display is idle.
    void requestDisplay();
    void onDisplayReadyMinTimer();
    void checkDisplayReady();
    void enterRouteState();
    void leaveRouteState();
    // The overview frames, at once, instruction 0 and the instructions after it as long as they stay on its
    // layer; otherwise the current instruction is framed with an animation.
    void moveCamera(bool overview);

    int64_t mNavigationState = eMapNotLoaded;
    bool mIsRouteState = false;
    std::shared_ptr<const ZQRRouteRequestSignal> mRouteRequestSignalQueue;
    std::shared_ptr<const ZQRRouteRequest> mRouteRequest;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    QxEngine::QxRefPtr<ZQRNavigationListener> mNavigationListener;
    bool mInstructionsGeneratedReceived = false;
    bool mNavigationOverlayGeneratedReceived = false;
    bool mNavigationReadyMinTimerReceived = false;
    uint64_t mCurrentInstructionIndex = ZQRInstructionIndexNone;
    ZQRLocationTrackingMode mLocationTrackingMode = ZQRLocationTrackingModeNone;
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
};
