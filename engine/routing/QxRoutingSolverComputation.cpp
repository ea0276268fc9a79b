// Route requests: checks, temporary nodes, destination orders and the chaining of legs.

#include "foundation/QxLogger.h"
#include "routing/QxDestinationOrderOptimizer.h"
#include "routing/QxRoute.h"
#include "routing/QxRouteSearchOptions.h"
#include "routing/QxRoutingNode.h"
#include "routing/QxRoutingSolver.h"
#include "routing/QxTemporaryNodeSet.h"

#include <limits>

using QxRoutingModule::QxIRouteRequestParameters;
using QxRoutingModule::QxRoute;

namespace {

void warn(const std::string& text, int64_t value)
{
    QxLogger logger(2);
    QxLogStream message = logger.log(2);
    message << text << value;
    message.flush();
}

} // namespace

// A request without a callback is not computed, since nobody would receive the route. The return
// value is false in either case; the outcome reaches the caller only through the callback, which
// runs before this returns.
bool QxRoutingSolver::computeRouteWithCallback(QxIRouteRequestParameters* request)
{
    if (request && request->mCallback)
        computeRoute(*request);
    return false;
}

// Translates the request's names into the IDs the search compares. Names the graph does not know
// are skipped, so excluding an unknown modality has no effect, and the exclusion flags are set
// only when an ID was found.
void QxRoutingSolver::makeSearchOptions(const QxIRouteRequestParameters& request, QxRouteSearchOptions& options)
{
    for (const std::string& name : request.mExcludedAttributes) {
        const auto found = mGraph.mAttributeIDs.find(name);
        if (found != mGraph.mAttributeIDs.end()) {
            options.mExcludedAttributeIDs.insert(found->second);
            options.mExcludeAttributes = true;
        }
    }
    for (const std::string& name : request.mExcludedModalities) {
        const auto found = mGraph.mModalityIDs.find(name);
        if (found != mGraph.mModalityIDs.end()) {
            options.mExcludedModalityIDs.insert(found->second);
            options.mExcludeModalities = true;
        }
    }
    // Any type other than shortest is computed as fastest; an unknown one is only logged.
    if (request.mRequestType == QxIRouteRequestParameters::eShortest) {
        options.mByTime = false;
    } else {
        if (request.mRequestType != QxIRouteRequestParameters::eFastest)
            warn("bad request type for routing: ", request.mRequestType);
        options.mByTime = true;
    }
    options.mLegIndex = 0;
    if (!request.mModalitySubstitutions.empty() && !mGraph.mModalityNames.empty()) {
        const int32_t largest = mGraph.mModalityNames.rbegin()->first;
        if (largest >= 0) {
            // The table starts as the identity and is indexed by modality ID, so unlisted
            // modalities report themselves. With IDs 0 to 3 and a substitution of 1 by 3 it
            // becomes 0, 3, 2, 3. Replacements are not chained: if 3 is replaced by 2 as well, 1
            // still reports 3.
            for (int32_t id = 0; id <= largest; ++id)
                options.mSubstitutions.push_back(id);
            for (const auto& [from, to] : request.mModalitySubstitutions) {
                const auto fromID = mGraph.mModalityIDs.find(from);
                const auto toID = mGraph.mModalityIDs.find(to);
                if (fromID == mGraph.mModalityIDs.end() || toID == mGraph.mModalityIDs.end())
                    continue;
                // IDs outside the table are passed over, as writing them would run past its ends.
                if (fromID->second >= 0 && fromID->second <= largest && toID->second >= 0 &&
                    toID->second <= largest)
                    options.mSubstitutions[size_t(fromID->second)] = toID->second;
            }
        }
        options.mSubstitute = true;
    }
}

// Checks the request, links edge nodes into the graph, computes the legs, unlinks the nodes and
// reports. Failed checks do not return early: they leave the route null and fall through to the
// end, so the callback hears of each outcome, with 0 and a route or 1 and null.
QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> QxRoutingSolver::computeRoute(QxIRouteRequestParameters& request)
{
    QxEngine::QxRefPtr<QxRoute> route;
    QxRoutingNode* origin = asNode(request.mOrigin.get());
    QxRoutingNode* last = request.mDestinations.empty() ? nullptr : asNode(request.mDestinations.back().get());
    // An empty destination list leaves last null, and the short circuit then keeps front() from
    // being called on it.
    bool valid = origin && last && request.mDestinations.front();
    if (valid) {
        for (const auto& destination : request.mDestinations)
            valid = valid && asNode(destination.get());
    }
    const uint32_t nodeCount = mGraph.getNodeCount();
    // A node on an edge has no slot of its own until it is linked in, so only plain nodes are
    // checked against the node count.
    if (valid && !origin->mOnEdge && origin->mNodeIndex >= nodeCount) {
        QxLogger logger(2);
        QxLogStream message = logger.log(2);
        message << "Computing a route between bad start node ids: " << origin->mNodeIndex
                << " number of nodes: " << nodeCount;
        message.flush();
        valid = false;
    }
    if (valid && !last->mOnEdge && last->mNodeIndex >= nodeCount) {
        QxLogger logger(2);
        QxLogStream message = logger.log(2);
        message << "Computing a route between bad end node ids: " << last->mNodeIndex
                << " number of nodes: " << nodeCount;
        message.flush();
        valid = false;
    }
    // Only the origin and the last destination may lie on an edge.
    if (valid) {
        for (const auto& destination : request.mDestinations) {
            // Compared by object, so the last destination's own node may also appear earlier in
            // the list.
            if (destination.get() != last && asNode(destination.get())->mOnEdge)
                valid = false;
        }
    }
    if (valid) {
        QxTemporaryNodeSet temporary;
        // Must come before computeLegs, which reads mNodeIndex: only after insertion does an edge
        // node's index name a slot in the graph.
        if (insertTemporaryNodes(request, temporary)) {
            QxRouteSearchOptions options;
            makeSearchOptions(request, options);
            route = computeLegs(request, options);
        }
        // Runs whether or not the insertion succeeded, and before the callback, so that the
        // callback sees the graph without temporary nodes and the solver is no longer in the
        // middle of a computation.
        removeTemporaryNodes(temporary);
    }
    if (route)
        route->setRequestParameters(request);
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> result(route.get());
    if (request.mCallback)
        request.mCallback->onRouteComputed(result ? 0 : 1, result);
    return result;
}

// Picks the order of the destinations and leaves each leg to findPath. A single destination skips
// the order altogether, so even an unknown order value works there. The leg index passed on is the
// destination's position in the request, not its place in the order travelled.
QxEngine::QxRefPtr<QxRoute> QxRoutingSolver::computeLegs(QxIRouteRequestParameters& request,
                                                         QxRouteSearchOptions& options)
{
    const uint32_t origin = asNode(request.mOrigin.get())->mNodeIndex;
    std::vector<QxRoutingNode*> destinations;
    for (const auto& destination : request.mDestinations)
        destinations.push_back(asNode(destination.get()));
    if (destinations.size() == 1)
        return findPath(origin, destinations.front()->mNodeIndex, options);

    std::vector<int32_t> requestOrder;
    for (size_t i = 0; i < destinations.size(); ++i)
        requestOrder.push_back(int32_t(i));
    QxRoutingNode* originNode = asNode(request.mOrigin.get());
    switch (request.mDestinationsOrder) {
    case QxIRouteRequestParameters::eInOrder:
        return buildLegsInOrder(originNode, destinations, requestOrder, options);
    case QxIRouteRequestParameters::eOptimised:
    case QxIRouteRequestParameters::eOptimisedLastFixed: {
        const bool fixedLast = request.mDestinationsOrder == QxIRouteRequestParameters::eOptimisedLastFixed;
        // A fixed last stop does not count towards the limit: five destinations with the last one
        // fixed leave four to permute. There are at least two destinations here, so the
        // subtraction cannot wrap.
        const uint32_t permuted = uint32_t(destinations.size()) - (fixedLast ? 1 : 0);
        if (permuted > QxDestinationOrderOptimizer::mscMaximumStops) {
            QxLogger logger(2);
            QxLogStream message = logger.log(2);
            message << "Too many destinations to order (" << permuted << ", at most "
                    << QxDestinationOrderOptimizer::mscMaximumStops << "): keeping the given order";
            message.flush();
            return buildLegsInOrder(originNode, destinations, requestOrder, options);
        }
        std::vector<uint32_t> stops;
        for (QxRoutingNode* destination : destinations)
            stops.push_back(destination->mNodeIndex);
        QxDestinationOrderOptimizer optimizer(*this, origin, stops, options, fixedLast);
        if (!optimizer.search())
            return {};
        // The order holds positions in the request. It selects the destinations and also serves as
        // the leg indices: an order of 2, 0, 1 visits the third destination first and labels that
        // leg 2.
        const std::vector<int32_t> order = optimizer.getBestOrder();
        std::vector<QxRoutingNode*> ordered;
        for (int32_t position : order)
            ordered.push_back(destinations[size_t(position)]);
        return buildLegsInOrder(originNode, ordered, order, options);
    }
    // One full search per destination, each from the origin. Unreachable destinations are skipped,
    // so null means that none could be reached.
    case QxIRouteRequestParameters::eNearestOnly: {
        QxEngine::QxRefPtr<QxRoute> best;
        double bestCost = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < destinations.size(); ++i) {
            options.mLegIndex = int32_t(i);
            QxEngine::QxRefPtr<QxRoute> candidate = findPath(origin, destinations[i]->mNodeIndex, options);
            if (!candidate)
                continue;
            const double cost = options.mByTime ? candidate->getDuration() : candidate->getLength();
            // The strict comparison gives a tie to the destination named first in the request.
            if (!best || cost < bestCost) {
                best = candidate;
                bestCost = cost;
            }
        }
        return best;
    }
    default:
        warn("Bad Destination order: ", request.mDestinationsOrder);
        return {};
    }
}

// Each leg starts at the slot where the one before ended, and later legs are appended to the first
// leg's route. One unreachable leg gives up the whole route: a partial one is not returned.
QxEngine::QxRefPtr<QxRoute> QxRoutingSolver::buildLegsInOrder(QxRoutingNode* origin,
                                                              const std::vector<QxRoutingNode*>& destinations,
                                                              const std::vector<int32_t>& legIndices,
                                                              QxRouteSearchOptions& options)
{
    QxEngine::QxRefPtr<QxRoute> result;
    uint32_t from = origin->mNodeIndex;
    for (size_t i = 0; i < destinations.size(); ++i) {
        // Set before each search because findPath copies it into the leg it makes. Without a
        // matching entry in legIndices the loop position is used.
        options.mLegIndex = i < legIndices.size() ? legIndices[i] : int32_t(i);
        QxEngine::QxRefPtr<QxRoute> leg = findPath(from, destinations[i]->mNodeIndex, options);
        if (!leg)
            return {};
        if (result)
            result->append(leg.get());
        else
            result = leg;
        from = destinations[i]->mNodeIndex;
    }
    return result;
}
