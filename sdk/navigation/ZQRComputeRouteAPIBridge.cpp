/*
 * Carries the host's route requests into the SDK as signals and brings the outcome back to the
 * host's callback. A request is posted with this component's id, and the finish signal with the
 * same id leads to the callback; if the host accepts the route, a further signal passes it on for
 * display. Modalities and attributes skip the signals and go straight to the route computer.
 */
#include "sdk/navigation/ZQRComputeRouteAPIBridge.h"

#include "framework/ZQRComputeRouteCallback.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/navigation/ZQRRouteComputer.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"

ZQRComputeRouteAPIBridge::ZQRComputeRouteAPIBridge(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

// The finish handler is bound here; without this the outcome of a request would not reach the
// callback.
void ZQRComputeRouteAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRComputeRouteAPIBridge>().handles(&ZQRComputeRouteAPIBridge::handleComputeRouteFinish);
}

// Looked up anew for each call rather than stored. Null when the component is absent or of another
// type, which callers must test for.
std::shared_ptr<ZQRRouteComputer> ZQRComputeRouteAPIBridge::routeComputer() const
{
    return std::dynamic_pointer_cast<ZQRRouteComputer>(getTopLevelComponent(std::string(mscRouteComputerID)));
}

void ZQRComputeRouteAPIBridge::computeRoute(std::shared_ptr<const ZQRRouteRequest> request,
                                            std::shared_ptr<ZQRComputeRouteCallback> callback)
{
    // With no view there is nowhere to post, and the request is dropped along with its callback.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRComputeRouteRequestSignal>(getID(), request.get(), std::move(callback)), mapView);
}

std::vector<std::string> ZQRComputeRouteAPIBridge::getModalities()
{
    const std::shared_ptr<ZQRRouteComputer> computer = routeComputer();
    return computer ? computer->getModalities() : std::vector<std::string>();
}

std::vector<std::string> ZQRComputeRouteAPIBridge::getAttributes()
{
    const std::shared_ptr<ZQRRouteComputer> computer = routeComputer();
    return computer ? computer->getAttributes() : std::vector<std::string>();
}

// Has no effect without a route computer, and nothing is kept here to apply later.
void ZQRComputeRouteAPIBridge::setExcludedModalities(const std::vector<std::string>& modalities)
{
    if (const std::shared_ptr<ZQRRouteComputer> computer = routeComputer())
        computer->setExcludedModalities(modalities);
}

void ZQRComputeRouteAPIBridge::setExcludedAttributes(const std::vector<std::string>& attributes)
{
    if (const std::shared_ptr<ZQRRouteComputer> computer = routeComputer())
        computer->setExcludedAttributes(attributes);
}

void ZQRComputeRouteAPIBridge::handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal)
{
    ZQRMapView* mapView = getMapView();
    // The id check skips results meant for another requester on the same view.
    if (!mapView || signal.getMReceiverID() != getID())
        return;
    const std::shared_ptr<ZQRComputeRouteCallback>& callback = signal.getMCallback();
    // The presence of a result, not the absence of an error, marks success.
    if (signal.getMRouteResult()) {
        // Without a finish callback nobody can accept the route, so it is not displayed.
        if (!callback || !callback->mComputeRouteDidFinish)
            return;
        // False from the host means it does not want the route displayed, and handling ends here.
        if (!callback->mComputeRouteDidFinish(*mapView, signal.getMOriginalRouteRequest(),
                                              signal.getMRouteResult()))
            return;
        // The displayed route's request is the host's own; its own copy, since the screens may hold it.
        std::shared_ptr<ZQRRouteRequest> request =
            signal.getMOriginalRouteRequest()
                ? std::make_shared<ZQRRouteRequest>(*signal.getMOriginalRouteRequest())
                : nullptr;
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRRouteRequestSignal>(std::move(request), signal.getMRouteResult(),
                                                    signal.getMQxNavigation(), signal.getMKeptDestinations()),
            mapView);
        return;
    }
    // The failure text is "" when the signal carries no error, so the host always gets a string.
    if (callback && callback->mComputeRouteDidFail)
        callback->mComputeRouteDidFail(*mapView, signal.getMOriginalRouteRequest(),
                                       signal.getMError().value_or(""));
}
