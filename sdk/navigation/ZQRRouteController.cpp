/*
 * Decides from each incoming location whether the displayed route should be replaced, and carries
 * the replacement through to display. handleLocationData() stores the location and its distance
 * from the route, then posts a check that runs through ifLostRequestRecomputeRoute() to
 * requestRecomputeRoute(). The answer returns in handleComputeRouteFinish(), which passes it on as
 * a route request signal, and handleNavigationDisplayRequest() closes the cycle. Two flags keep
 * this in order: mIsWaitingForNavigation blocks further requests, while mIsRecomputing tells
 * whether the pending answer is still wanted.
 */
#include "sdk/navigation/ZQRRouteController.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRPosition.h"
#include "platform/runtime/RunLoop.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingNode.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/navigation/ZQRInstructionSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRRoutingParams.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"

#include <algorithm>

namespace {

// The routing parameters' default, for a controller that has none.
constexpr double mscDefaultLostDistance = 25.0;

} // namespace

ZQRRouteController::ZQRRouteController(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

// The engine's objects belong to its application: nothing is freed here.
ZQRRouteController::~ZQRRouteController()
{
    mQxRoutingSolver = nullptr;
    mQxRoutingModule = nullptr;
}

void ZQRRouteController::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRRouteController>()
        .handles(&ZQRRouteController::handleMapLoaded)
        .handles(&ZQRRouteController::handleParametersLoaded)
        .handles(&ZQRRouteController::handlePositionUtilsReady)
        .handles(&ZQRRouteController::handleState)
        .handles(&ZQRRouteController::handleRouteRequest)
        .handles(&ZQRRouteController::handleNavigationDisplayRequest)
        .handles(&ZQRRouteController::handleMapRequest)
        .handles(&ZQRRouteController::handleLocationData)
        .handles(&ZQRRouteController::handleInstruction)
        .handles(&ZQRRouteController::handleComputeRouteFinish);
}

void ZQRRouteController::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxRoutingModule = signal.getMQxRoutingModule();
    // Without a module the solver is null too, and isBetterRouteAvailable() then answers false, so
    // no route is asked for.
    mQxRoutingSolver = mQxRoutingModule ? mQxRoutingModule->getRoutingSolver() : nullptr;
}

void ZQRRouteController::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Both are held weakly and locked at each use: once they are gone, isLost() falls back to its
    // default distance and isBetterRouteAvailable() answers false.
    mAppParams = signal.getMAppParams();
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRRouteController::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRRouteController::handleState(const ZQRStateSignal& signal)
{
    // This gates new requests only. A recomputation already under way is still shown if the state
    // changes before its answer comes, because handleComputeRouteFinish() does not look at this
    // flag.
    mIsRecomputeRouteForStateEnabled = signal.getNewState() == mscRouteState;
}

void ZQRRouteController::handleRouteRequest(const ZQRRouteRequestSignal& signal)
{
    // The controller keeps its own copy of the request. A signal without one clears the held
    // request, which stops recomputation until another arrives.
    mRouteRequest =
        signal.getMRouteRequest() ? std::make_shared<const ZQRRouteRequest>(*signal.getMRouteRequest()) : nullptr;
    mRouteResult = signal.getMRouteResult();
    // A route shown since a recomputation was asked (its own answer included) supersedes that recomputation.
    mIsRecomputing = false;
}

// The navigation, its request and its kept destinations arrive together here, so the reached destinations
// are always counted in the list of the navigation they were reached on; a new navigation has reached none.
void ZQRRouteController::handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal)
{
    // The flag starts out true, so nothing is recomputed before a first navigation has been handed
    // over here.
    mIsWaitingForNavigation = false;
    mQxNavigation = signal.getMQxNavigation();
    // A signal without a request leaves the one stored by handleRouteRequest() in place.
    if (signal.getMRouteRequest())
        mRouteRequest = signal.getMRouteRequest();
    mKeptDestinations = signal.getMKeptDestinations();
    mPassedDestinationIndices.clear();
}

void ZQRRouteController::handleMapRequest(const ZQRMapRequestSignal&)
{
    // mIsWaitingForNavigation is left alone: with no request and no navigation nothing can be
    // asked anyway, and the answer to a pending computation clears it in
    // handleComputeRouteFinish().
    mRouteResult.reset();
    mRouteRequest.reset();
    mQxNavigation = nullptr;
    mKeptDestinations.clear();
    mPassedDestinationIndices.clear();
    // A route computed for the route the user has just left is not shown.
    mIsRecomputing = false;
}

void ZQRRouteController::handleLocationData(const ZQRLocationDataSignal& signal)
{
    const std::shared_ptr<const ZQRLocation>& location = signal.getMLocation();
    mCurrentLocation = location;
    // The location is kept even when no navigation is displayed, but there is no route to measure
    // it against.
    if (!mQxNavigation)
        return;
    // Without a position there is neither a point to search from nor an origin for a new route.
    // Dropping the location also makes a check that is already posted end without a request.
    if (!location || !location->getPosition()) {
        mCurrentLocation.reset();
        mDistanceFromRoute = 0.0;
        return;
    }
    // The navigation controller feeds the same location to the navigation in its own handler of this signal,
    // before or after this one: the distance is that of this location or of the one before.
    mDistanceFromRoute = mQxNavigation->getDistanceToRoute();
    // After every handler of this location.
    platform::RunLoop::main().post([weak = weak_from_this()] {
        // The controller may be destroyed before the posted task runs; the weak pointer then turns
        // the task into a no-op.
        if (const std::shared_ptr<ZQRRouteController> self = weak.lock())
            self->ifLostRequestRecomputeRoute();
    });
}

void ZQRRouteController::ifLostRequestRecomputeRoute()
{
    if (mRouteRequest && mQxNavigation && !mIsWaitingForNavigation && shouldRecomputeRoute())
        requestRecomputeRoute();
}

bool ZQRRouteController::shouldRecomputeRoute() const
{
    // The graph search is the costly test, so it stands last and runs only for a user already
    // found to be lost.
    return mIsRecomputeRouteForStateEnabled && isLost() && isBetterRouteAvailable();
}

bool ZQRRouteController::isLost() const
{
    const std::shared_ptr<ZQRAppParams> appParams = mAppParams.lock();
    const double lostDistance = appParams && appParams->getMRoutingParams()
                                    ? appParams->getMRoutingParams()->getMRecomputeWhenLostDistance()
                                    : mscDefaultLostDistance;
    // Zero switches recomputation off. Without this test, zero would be the strictest setting,
    // with every distance above the accuracy counting as lost.
    if (lostDistance == 0.0)
        return false;
    const double accuracy = mCurrentLocation ? mCurrentLocation->getAccuracy() : 0.0;
    // Both comparisons are strict. With a lost distance of 25 and an accuracy of 40, a distance of
    // 30 is not lost, since the error of the location could explain it, while 45 is.
    return mDistanceFromRoute > lostDistance && mDistanceFromRoute > accuracy;
}

bool ZQRRouteController::isBetterRouteAvailable() const
{
    const ZQRPosition* position = mCurrentLocation ? mCurrentLocation->getPosition() : nullptr;
    // Here and below, anything missing for the comparison counts as no better route, so the
    // displayed one stays.
    if (!mQxRoutingSolver || !position)
        return false;
    const std::shared_ptr<ZQRVenueLayout> layout = mVenueLayout.lock();
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    if (!layout || !positionUtils)
        return false;
    // A position without a scene is treated as lying outside, so that a layer can still be looked
    // up for it.
    const std::shared_ptr<const ZQRSceneContext> scene =
        position->getScene() ? position->getScene() : ZQRSceneContext::initOutside();
    const std::optional<std::string> layer = layout->getLayerNameForSceneContext(*scene);
    if (!layer)
        return false;
    QxEngine::QxPosition enginePosition;
    if (!positionUtils->absolutePositionForPosition(*position, enginePosition))
        return false;
    // Points along edges are accepted as well as nodes: on a long edge the nearest node may be far
    // away although the path itself is close.
    QxRoutingNodeSearchOptions options;
    options.mMode = QxRoutingNodeSearchOptions::eEdgePointOrNode;
    options.mMaximumDistance = mscMaximumNodeDistance;
    options.mLayerName = *layer;
    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> node =
        mQxRoutingSolver->getRoutingNodeForPosition(enginePosition, options);
    // The engine's node keeps the position it was asked for; where it lies on the graph is its graph position.
    if (!node || !node->hasGraphPosition())
        return false;
    const double distance = positionUtils->computeDistanceFromA(enginePosition, node->getGraphPosition());
    // At 30 from the route the limit is 30 * 0.8 = 24: a graph point 20 away is good enough, one
    // 25 away is not. The margin avoids asking again when the graph offers nothing clearly nearer
    // than the route.
    return mDistanceFromRoute * mscBetterRouteRatio > distance;
}

void ZQRRouteController::requestRecomputeRoute()
{
    const ZQRPosition* position = mCurrentLocation ? mCurrentLocation->getPosition() : nullptr;
    if (!mRouteRequest || !position)
        return;
    // A copy: the displayed request stays as it is until the new route is shown.
    auto recomputation = std::make_shared<ZQRRouteRequest>(*mRouteRequest);
    recomputation->setOrigin(*position);
    std::vector<ZQRRouteRequest::Stop> remaining;
    // Keeps the unreached stops in their existing order: with three kept destinations and index 0
    // passed, the second and third remain.
    for (size_t index = 0; index < mKeptDestinations.size(); ++index)
        if (std::find(mPassedDestinationIndices.begin(), mPassedDestinationIndices.end(), uint64_t(index)) ==
            mPassedDestinationIndices.end())
            remaining.push_back(mKeptDestinations[index]);
    // This return comes before the flags are set; otherwise the controller would wait for an
    // answer to a request that was never sent.
    if (remaining.empty())
        return;
    recomputation->setDestinations(std::move(remaining));
    // Set before the request is posted, so that the checks for the following locations do not send
    // a second one.
    mIsWaitingForNavigation = true;
    mIsRecomputing = true;
    // The component's own ID travels as the receiver ID, by which handleComputeRouteFinish()
    // recognises the answer.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRComputeRouteRequestSignal>(getID(), recomputation.get()), getMapView());
}

void ZQRRouteController::handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal)
{
    // Answers meant for other askers are ignored. The empty ID is tested separately because it
    // would match a component whose own ID is empty.
    if (signal.getMReceiverID().empty() || signal.getMReceiverID() != getID())
        return;
    // A failed computation and an answer no longer wanted end alike: the displayed route stays,
    // and a later location may ask again.
    if (!signal.getMRouteResult() || !mIsRecomputing) {
        mIsWaitingForNavigation = false;
        mIsRecomputing = false;
        return;
    }
    // mIsWaitingForNavigation stays true here, so no new request slips in between this answer and
    // the display of its navigation.
    mIsRecomputing = false;
    // The request as it was sent: the route computer answers on its own copy.
    const std::shared_ptr<ZQRRouteRequest> request =
        signal.getMOriginalRouteRequest() ? std::make_shared<ZQRRouteRequest>(*signal.getMOriginalRouteRequest())
                                          : nullptr;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteRequestSignal>(request, signal.getMRouteResult(), signal.getMQxNavigation(),
                                                signal.getMKeptDestinations()),
        getMapView());
}

void ZQRRouteController::handleInstruction(const ZQRInstructionSignal& signal)
{
    // The list is rebuilt from the first instruction each time, so going back to an earlier
    // instruction makes later destinations unreached again. With waypoints at instructions 3 and
    // 7, a current index of 5 counts only the first.
    mPassedDestinationIndices.clear();
    if (!mQxNavigation)
        return;
    const uint64_t current = signal.getMInstructionIndex();
    const uint32_t count = mQxNavigation->getNumberOfInstructions();
    // The current instruction is included, and the count bounds the loop when the signal's index
    // lies beyond the last instruction.
    for (uint64_t index = 0; index <= current && index < uint64_t(count); ++index) {
        const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction> instruction =
            mQxNavigation->getInstruction(uint32_t(index));
        // The maneuver type is the one corrected by ZQRNavigationUtils, not one read directly from
        // the instruction.
        if (!instruction ||
            ZQRNavigationUtils::correctManeuverType(mQxNavigation, uint32_t(index)) != mscWaypointManeuver)
            continue;
        const int32_t destination = instruction->getDestinationIndex();
        // A destination outside the kept list names none of them.
        if (destination >= 0 && size_t(destination) < mKeptDestinations.size())
            mPassedDestinationIndices.push_back(uint64_t(destination));
    }
}
