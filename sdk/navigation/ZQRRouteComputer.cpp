/*
 * Answers route requests with a computed route and its segments, or with an error text. The
 * loading signals supply what a search needs: the routing and navigation modules, the venue
 * layout, the places and the position conversion. Requests wait in a queue and are served one per
 * turn of the main loop. Each stop is resolved to a node of the routing graph, the solver joins
 * the nodes, and the route's navigation is cut into segments. The answer, good or bad, leaves as a
 * ZQRComputeRouteFinishSignal that carries the receiver and callback of its request.
 */
#include "sdk/navigation/ZQRRouteComputer.h"

#include "camera/ZQRSceneContext.h"
#include "foundation/QxPosition.h"
#include "framework/ZQRComputeRouteCallback.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceDynamic.h"
#include "framework/ZQRPosition.h"
#include "platform/runtime/RunLoop.h"
#include "routes/ZQRFloorTransitionType.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationModule.h"
#include "routing/QxINavigationRequestParameters.h"
#include "routing/QxIRoute.h"
#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxIRoutingNode.h"
#include "routing/QxIRoutingSolver.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRRoutingParams.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"

#include <list>

namespace {

const std::string kRoutingModuleNotAvailable = "Route failed: Routing module not available.";
// Ends in a space because requestRoute appends the stop in quotes: a missing origin reads Route
// failed: Origin not valid "(null)".
const std::string kOriginNotValid = "Route failed: Origin not valid ";
const std::string kNoValidDestinations = "Route failed: No valid destinations";
const std::string kRouteNotAvailable = "Route failed: Route not available";

} // namespace

ZQRRouteComputer::ZQRRouteComputer(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

// The engine's modules belong to its application: only the pointers go.
ZQRRouteComputer::~ZQRRouteComputer() = default;

void ZQRRouteComputer::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRRouteComputer>()
        .handles(&ZQRRouteComputer::handleMapLoaded)
        .handles(&ZQRRouteComputer::handleParametersLoaded)
        .handles(&ZQRRouteComputer::handlePlaceDataLoaded)
        .handles(&ZQRRouteComputer::handlePositionUtilsReady)
        .handles(&ZQRRouteComputer::handleComputeRouteRequest);
}

void ZQRRouteComputer::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxRoutingModule = signal.getMQxRoutingModule();
    mQxNavigationModule = signal.getMQxNavigationModule();
    // The solver is taken from the module here and nowhere else, so both change together. A signal
    // without a routing module clears it, and requests served after that end in
    // kRoutingModuleNotAvailable.
    mQxRoutingSolver = mQxRoutingModule ? mQxRoutingModule->getRoutingSolver() : nullptr;
}

void ZQRRouteComputer::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mAppParams = signal.getMAppParams();
    // Held weakly and locked at each use. While there is no layout, no position can be given a
    // layer, so stops that must be found by position have no node.
    mVenueLayout = signal.getMVenueLayout();
}

void ZQRRouteComputer::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    // Weak like the layout. Until the places are here, routablePlace refuses every place ID, even
    // one the solver has a node for.
    mPlaceDao = signal.getMPlaceDao();
    mPoiDao = signal.getMPoiDao();
}

void ZQRRouteComputer::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    // Needed twice: to place a POI that the solver has no node for, and to fill the paths of the
    // segments, which stay empty without it.
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRRouteComputer::handleComputeRouteRequest(const ZQRComputeRouteRequestSignal& signal)
{
    // A turn is booked exactly while the queue holds something. Of three requests arriving
    // together the first makes the size 1 and books a turn; the second and third find one booked,
    // and each turn books its successor.
    mPendingRequests.push_back({signal.getMReceiverID(), signal.getMRouteRequest(), signal.getMCallback()});
    if (mPendingRequests.size() == 1)
        postServeNextRequest();
}

// One request per turn of the main loop, in arrival order: however many arrive together, the loop runs its
// other work between two searches. A computer gone by then answers nothing.
void ZQRRouteComputer::postServeNextRequest()
{
    // The posted block holds the computer weakly, so a waiting turn does not keep it alive.
    // weak_from_this() needs the computer to be owned by a shared_ptr.
    platform::RunLoop::main().post([weak = weak_from_this()] {
        const std::shared_ptr<ZQRRouteComputer> self = weak.lock();
        if (!self || self->mPendingRequests.empty())
            return;
        // Taken out and removed before the search, with the following turn already booked. Were
        // the queue looked at only after the search, a request added during it could book a turn
        // of its own and then be given a second one.
        const PendingRequest next = std::move(self->mPendingRequests.front());
        self->mPendingRequests.pop_front();
        if (!self->mPendingRequests.empty())
            self->postServeNextRequest();
        self->requestRoute(next.mReceiverID, next.mRouteRequest, next.mCallback);
    });
}

void ZQRRouteComputer::requestRoute(const std::string& receiverID,
                                    const std::shared_ptr<const ZQRRouteRequest>& routeRequest,
                                    const std::shared_ptr<ZQRComputeRouteCallback>& callback)
{
    // Tested before the stops: without a solver no stop gets a node, and the fault would be
    // reported as an invalid origin.
    if (!mQxRoutingSolver) {
        postComputeRouteFinishWithError(receiverID, routeRequest, callback, kRoutingModuleNotAvailable);
        return;
    }
    const std::optional<ZQRRouteRequest::Stop> origin =
        routeRequest ? routeRequest->getOrigin() : std::optional<ZQRRouteRequest::Stop>();
    // A null request gives an empty origin and leaves here too. Past this point routeRequest is
    // not null, which the dereference below and the one in postComputeRouteFinishWithSuccess rely
    // on.
    if (!routable(origin)) {
        const std::string described = origin ? ZQRRouteRequest::describeStop(*origin) : std::string("(null)");
        postComputeRouteFinishWithError(receiverID, routeRequest, callback,
                                        kOriginNotValid + "\"" + described + "\"");
        return;
    }
    const ZQRRouteRequest& request = *routeRequest;
    QxRoutingModule::QxIRouteRequestParameters parameters;
    parameters.mOrigin = routingNode(*origin, true);

    // Only the last destination may be a point on an edge (the solver refuses one before it), and none when
    // the solver chooses which comes last. A destination that gets no node from that lookup is dropped like
    // an unroutable one, so the nodes and the kept destinations stay in step.
    const std::vector<ZQRRouteRequest::Stop>& destinations = request.getDestinations();
    // Runs parallel to mDestinations, and the solver's indices are read against it. If B of A, B,
    // C has no node, kept is A, C and index 1 means C.
    std::vector<ZQRRouteRequest::Stop> kept;
    for (size_t i = 0; i < destinations.size(); ++i) {
        const ZQRRouteRequest::Stop& destination = destinations[i];
        if (!routable(destination))
            continue;
        // Judged by the place in the request, not in kept: when the third of three destinations is
        // dropped, the second is still looked up as a node and not as a point on an edge.
        const bool onEdge =
            i + 1 == destinations.size() && request.getDestinationsOrder() != ZQRRouteDestinationsOrderOptimal;
        QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> node = routingNode(destination, onEdge);
        // Not covered by routable(), which searches with edges allowed. A position close to an
        // edge but with no node in reach passes there and gets nothing here when onEdge is false.
        if (!node)
            continue;
        parameters.mDestinations.push_back(std::move(node));
        kept.push_back(destination);
    }
    // A copy, because the request as asked goes out in the finish signal beside the corrected one.
    ZQRRouteRequest corrected(request);
    corrected.setDestinations(kept);
    if (parameters.mDestinations.empty()) {
        postComputeRouteFinishWithError(receiverID, routeRequest, callback, kNoValidDestinations);
        return;
    }
    // Orders outside 32 bits are passed on as an order the solver refuses, never cut to a valid one.
    const auto narrow = [](int64_t value, int32_t refused) {
        return value >= INT32_MIN && value <= INT32_MAX ? int32_t(value) : refused;
    };
    parameters.mDestinationsOrder = narrow(request.getDestinationsOrder(), INT32_MAX);
    // Unlike the order, a request type outside 32 bits is not refused: it falls back to eFastest.
    parameters.mRequestType =
        narrow(request.getRequestType(), QxRoutingModule::QxIRouteRequestParameters::eFastest);
    if (request.getIsAccessible()) {
        const std::shared_ptr<ZQRAppParams> appParams = mAppParams.lock();
        if (appParams && appParams->getMRoutingParams()) {
            const ZQRRoutingParams& routing = *appParams->getMRoutingParams();
            parameters.mExcludedAttributes.insert(routing.getMAccessibleRouteAttributes().begin(),
                                                  routing.getMAccessibleRouteAttributes().end());
            parameters.mExcludedModalities.insert(routing.getMAccessibleRouteModalities().begin(),
                                                  routing.getMAccessibleRouteModalities().end());
        }
    }
    // The computer's own exclusions hold for every request, accessible or not, and add to the ones
    // inserted above.
    parameters.mExcludedAttributes.insert(mExcludedAttributes.begin(), mExcludedAttributes.end());
    parameters.mExcludedModalities.insert(mExcludedModalities.begin(), mExcludedModalities.end());

    // The search runs inside this turn of the main loop. A null route is passed on as it is, and
    // notifyRouteComputed turns it into kRouteNotAvailable.
    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = mQxRoutingSolver->computeRoute(parameters);
    notifyRouteComputed(receiverID, routeRequest, std::move(corrected), route, callback);
}

void ZQRRouteComputer::notifyRouteComputed(const std::string& receiverID,
                                           const std::shared_ptr<const ZQRRouteRequest>& original,
                                           ZQRRouteRequest corrected,
                                           const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
                                           const std::shared_ptr<ZQRComputeRouteCallback>& callback)
{
    if (!route) {
        postComputeRouteFinishWithError(receiverID, original, callback, kRouteNotAvailable);
        return;
    }
    // Copied before the destinations are reordered: the signal carries both the kept destinations
    // in the order asked and the corrected ones in the order visited.
    const std::vector<ZQRRouteRequest::Stop> kept = corrected.getDestinations();
    if (corrected.getDestinationsOrder() != ZQRRouteDestinationsOrderInOrder) {
        std::vector<ZQRRouteRequest::Stop> visited;
        // With A, B, C kept, the indices 2, 0, 1 give C, A, B, and the single index 2 gives C
        // alone. An index outside kept is passed over.
        for (const int32_t index : route->getDestinationIndices()) {
            if (index >= 0 && size_t(index) < kept.size())
                visited.push_back(kept[size_t(index)]);
        }
        corrected.setDestinations(std::move(visited));
    }
    postComputeRouteFinishWithSuccess(receiverID, original, corrected, kept, route, callback);
}

void ZQRRouteComputer::postComputeRouteFinishWithSuccess(
    const std::string& receiverID, const std::shared_ptr<const ZQRRouteRequest>& original,
    const ZQRRouteRequest& corrected, const std::vector<ZQRRouteRequest::Stop>& keptDestinations,
    const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
    const std::shared_ptr<ZQRComputeRouteCallback>& callback)
{
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation = computeNavigation(route);
    // Without a navigation the route still stands, with no segments to describe it.
    std::vector<ZQRSegment> segments;
    const uint32_t count = navigation ? navigation->getNumberOfInstructions() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction> instruction =
            navigation->getInstruction(i);
        // A skipped instruction leaves no gap, so a segment's position in the list can be lower
        // than its instruction's index in the navigation.
        if (!instruction)
            continue;
        const int32_t maneuver = ZQRNavigationUtils::correctManeuverType(navigation, i);
        int64_t transitionType = ZQRFloorTransitionTypeNone;
        std::string transitionId;
        // A ride that is also a change of modality (a lift with a modality of its own) is retyped as that
        // change, yet it still changes floor: the engine's own type tells.
        const auto changesFloor = [](int32_t type) {
            return type == eGoUp || type == eGoDown || type == eChangeLayer;
        };
        if (changesFloor(maneuver) || changesFloor(instruction->getManeuverType())) {
            // The set walks in byte order: the first name of a kind sets the type, the last other name is the
            // transition's identifier.
            for (const std::string& attribute : instruction->getAttributes()) {
                // With the names a, b, c, where b and c are of a known kind, a leaves the type at
                // none and becomes the identifier, b sets the type, and c changes neither.
                const int64_t type = ZQRNavigationUtils::getFloorTransitionTypeFromAttribute(attribute);
                if (transitionType == ZQRFloorTransitionTypeNone)
                    transitionType = type;
                if (type == ZQRFloorTransitionTypeNone)
                    transitionId = attribute;
            }
        }
        std::vector<ZQRPosition> path;
        if (mPositionUtils) {
            for (const QxEngine::QxPosition& position : instruction->getPositions()) {
                ZQRPosition converted(0.0, 0.0, 0.0);
                // A point that cannot be converted is left out and the path goes on with the next
                // one. The instruction's single layer name serves for all its points.
                if (mPositionUtils->convertQxPosition(position, instruction->getLayerName(), converted))
                    path.push_back(std::move(converted));
            }
        }
        segments.emplace_back(ZQRNavigationUtils::maneuverTypeForManeuverType(maneuver), transitionType,
                              std::move(transitionId), double(instruction->getDuration()),
                              instruction->getLength(), std::move(path));
    }
    // Duration and length come from the route and are not summed over the segments, so they hold
    // even when there are none.
    auto result = std::make_shared<const ZQRRouteResult>(corrected.getDestinations(), route->getDuration(),
                                                         route->getLength(), std::move(segments));
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRComputeRouteFinishSignal>(receiverID, *original, corrected, keptDestinations,
                                                          std::move(result), navigation, callback),
            mapView);
}

void ZQRRouteComputer::postComputeRouteFinishWithError(const std::string& receiverID,
                                                       const std::shared_ptr<const ZQRRouteRequest>& original,
                                                       const std::shared_ptr<ZQRComputeRouteCallback>& callback,
                                                       const std::string& error)
{
    // The request goes as a pointer because it may be null here, where the success path
    // dereferences it.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRComputeRouteFinishSignal>(receiverID, original.get(), callback, error), mapView);
}

QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>
ZQRRouteComputer::computeNavigation(const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route) const
{
    // A null result is no error for the caller: the route is then reported without segments.
    if (!mQxRoutingModule || !mQxNavigationModule || !route)
        return nullptr;
    QxNavigationModule::QxINavigationRequestParameters parameters;
    parameters.mRoute = route;
    parameters.mSkipTransitionInstructions = true;
    parameters.mInstructionMode = QxNavigationModule::QxINavigationRequestParameters::eAutomatic;
    parameters.mTurnsAtLegStarts = true;
    return mQxNavigationModule->computeNavigation(parameters);
}

bool ZQRRouteComputer::routable(const std::optional<ZQRRouteRequest::Stop>& value) const
{
    // The optional lets an absent origin go through the same test as a destination.
    if (!value)
        return false;
    if (const std::string* placeID = std::get_if<std::string>(&*value))
        return routablePlace(*placeID);
    return routablePosition(std::get<ZQRPosition>(*value));
}

bool ZQRRouteComputer::routablePlace(const std::string& placeID) const
{
    const std::shared_ptr<ZQRPlaceDao> places = mPlaceDao.lock();
    // The place must be known to the places data as well as have a node; a node in the graph alone
    // is not enough.
    return places && places->get(placeID) && routingNodeForPlaceID(placeID, true);
}

bool ZQRRouteComputer::routablePosition(const ZQRPosition& position) const
{
    return bool(routingNodeForPosition(position, true));
}

QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
ZQRRouteComputer::routingNode(const ZQRRouteRequest::Stop& value, bool onEdge) const
{
    if (const std::string* placeID = std::get_if<std::string>(&value))
        return routingNodeForPlaceID(*placeID, onEdge);
    return routingNodeForPosition(std::get<ZQRPosition>(value), onEdge);
}

QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
ZQRRouteComputer::routingNodeForPosition(const ZQRPosition& position, bool onEdge) const
{
    const std::shared_ptr<ZQRVenueLayout> layout = mVenueLayout.lock();
    if (!mQxRoutingSolver || !layout)
        return nullptr;
    // A position without a scene counts as outside, so it too gets a layer to be searched on.
    const std::shared_ptr<const ZQRSceneContext> scene =
        position.getScene() ? position.getScene() : ZQRSceneContext::initOutside();
    const std::optional<std::string> layer = layout->getLayerNameForSceneContext(*scene);
    if (!layer)
        return nullptr;
    QxRoutingNodeSearchOptions options;
    options.mMode = onEdge ? QxRoutingNodeSearchOptions::eEdgePointOrNode : QxRoutingNodeSearchOptions::eNode;
    options.mMaximumDistance = mscMaximumNodeDistance;
    options.mLayerName = *layer;
    // The engine takes longitude first, then latitude. The search stays on the one layer and
    // within mscMaximumNodeDistance; beyond that the stop is unroutable.
    return mQxRoutingSolver->getRoutingNodeForPosition(
        QxEngine::QxPosition(position.getLongitude(), position.getLatitude(), 0.0), options);
}

QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
ZQRRouteComputer::routingNodeForPlaceID(const std::string& placeID, bool onEdge) const
{
    if (!mQxRoutingSolver)
        return nullptr;
    // The solver's own node for the ID wins, and onEdge has no say in it. The flag matters only
    // below, where the place is looked up by its position.
    if (QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> node =
            mQxRoutingSolver->getRoutingNodeForPlaceID(placeID))
        return node;
    const std::shared_ptr<ZQRPlaceDao> places = mPlaceDao.lock();
    const std::shared_ptr<ZQRPlace> place = places ? places->get(placeID) : nullptr;
    if (!place)
        return nullptr;
    // A host's run-time place has no POI in the map: it stands where the host put it.
    if (const auto dynamic = std::dynamic_pointer_cast<ZQRPlaceDynamic>(place))
        return routingNodeForPosition(dynamic->getPosition(), onEdge);
    const std::shared_ptr<ZQRPoiDao> pois = mPoiDao.lock();
    if (!pois || !mPositionUtils)
        return nullptr;
    const std::shared_ptr<ZQRPoi> poi = pois->get(placeID);
    if (!poi)
        return nullptr;
    ZQRPosition center(0.0, 0.0, 0.0);
    // The converted centre serves even when it lies outside the map's limits: the graph decides.
    mPositionUtils->convertQxPosition(poi->getCenter(), poi->getLayerName(), center);
    return routingNodeForPosition(center, onEdge);
}

QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
ZQRRouteComputer::getRoutingNodeForPlaceId(const std::string& placeID) const
{
    // Asks the solver alone, with no fallback to the place's position, so an ID that
    // routingNodeForPlaceID resolves can give null here.
    return mQxRoutingSolver ? mQxRoutingSolver->getRoutingNodeForPlaceID(placeID) : nullptr;
}

std::vector<std::string> ZQRRouteComputer::getModalities() const
{
    std::list<std::string> names;
    // Without a routing module the answer is an empty list, the same as from a module that names
    // none.
    if (mQxRoutingModule)
        mQxRoutingModule->getModalities(names);
    return {names.begin(), names.end()};
}

std::vector<std::string> ZQRRouteComputer::getAttributes() const
{
    std::list<std::string> names;
    if (mQxRoutingModule)
        mQxRoutingModule->getAttributes(names);
    return {names.begin(), names.end()};
}
