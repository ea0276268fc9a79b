#include "sdk/routesetup/ZQRRouteSetupController.h"

#include "framework/ZQRLocation.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewRequestSignal.h"

ZQRRouteSetupController::ZQRRouteSetupController(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRRouteSetupController::~ZQRRouteSetupController() = default;

void ZQRRouteSetupController::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRRouteSetupController>()
        .handles(&ZQRRouteSetupController::handleRouteSetupRequest)
        .handles(&ZQRRouteSetupController::handleComputeRouteFinish)
        .handles(&ZQRRouteSetupController::handleRouteSetupViewFinish)
        .handles(&ZQRRouteSetupController::handleLocationData);
}

void ZQRRouteSetupController::handleRouteSetupRequest(const ZQRRouteSetupRequestSignal& signal)
{
    mReceiverID = signal.getMReceiverID();
    const std::shared_ptr<ZQRRouteRequest>& request = signal.getMRouteRequest();
    if (!request) {
        // Nothing to compute or edit: the requester hears at once that no route was set up.
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRRouteSetupFinishSignal>(*mReceiverID, nullptr, nullptr, nullptr), getMapView());
        return;
    }
    if (mLocation && !request->getOrigin()) {
        // The signal's own copy: the requester's request keeps no origin.
        request->setOrigin(*mLocation->getPosition());
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRComputeRouteRequestSignal>(getID(), request.get()), getMapView());
        return;
    }
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteSetupViewRequestSignal>(getID(), request.get()), getMapView());
}

void ZQRRouteSetupController::handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal)
{
    if (signal.getMReceiverID() != getID() || !mReceiverID)
        return;
    const ZQRRouteRequest* original = signal.getMOriginalRouteRequest().get();
    if (signal.getMRouteResult()) {
        // The request as it was sent, not the corrected one: the requester shows what it asked for.
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRRouteSetupFinishSignal>(*mReceiverID, original, signal.getMRouteResult(),
                                                        signal.getMQxNavigation(), signal.getMKeptDestinations()),
            getMapView());
        return;
    }
    // Whatever the error, the user gets the editor, starting from the location.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteSetupViewRequestSignal>(getID(), original), getMapView());
}

void ZQRRouteSetupController::handleRouteSetupViewFinish(const ZQRRouteSetupViewFinishSignal& signal)
{
    if (!signal.isFor(getID()) || !mReceiverID)
        return;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteSetupFinishSignal>(*mReceiverID, signal.getMRouteRequest().get(),
                                                    signal.getMRouteResult(), signal.getMQxNavigation(),
                                                    signal.getMKeptDestinations()),
        getMapView());
}

void ZQRRouteSetupController::handleLocationData(const ZQRLocationDataSignal& signal)
{
    // Kept for as long as the controller lives: a host that stops feeding leaves the last location in use, and
    // a location without a position has no origin to give.
    const std::shared_ptr<const ZQRLocation>& location = signal.getMLocation();
    if (location && location->getPosition())
        mLocation = location;
}
