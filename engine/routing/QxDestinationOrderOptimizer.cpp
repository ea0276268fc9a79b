/*
 * Orders a route's destinations with a recursive search that permutes one working order in place.
 * The constructor lays out the stops and a square cost table; search() starts at the origin's
 * slot, and searchOrders fixes one slot per level, pricing legs through getLegCost. That method
 * asks the solver on the first request for a pair and answers later ones from the table. The best
 * total and a copy of its order stay in members, so getBestOrder needs a search() that returned
 * true.
 */
#include "routing/QxDestinationOrderOptimizer.h"

#include "foundation/QxLogger.h"
#include "routing/QxRoute.h"
#include "routing/QxRouteSearchOptions.h"
#include "routing/QxRoutingSolver.h"

#include <utility>

QxDestinationOrderOptimizer::QxDestinationOrderOptimizer(QxRoutingSolver& solver, uint32_t origin,
                                                         const std::vector<uint32_t>& destinations,
                                                         const QxRouteSearchOptions& options, bool fixedLast)
    : mSolver(solver), mOptions(options), mStops(destinations), mFixedLast(fixedLast)
{
    mStops.push_back(origin);
    const uint32_t n = uint32_t(destinations.size());
    // With destinations A, B, C and fixedLast, the stops are A, B, C, origin, and mCount is 2:
    // slots 0 and 1 are permuted while 2 and 3 keep their places.
    mCount = fixedLast && n > 0 ? n - 1 : n;
    for (uint32_t slot = 0; slot <= n; ++slot)
        mOrder.push_back(slot);
    mCosts.resize(size_t(n + 1) * (n + 1));
}

bool QxDestinationOrderOptimizer::search()
{
    const uint32_t n = uint32_t(mStops.size() - 1);
    searchOrders(n, mOrder.data(), mCount, 0.0f);
    return mFound;
}

std::vector<int32_t> QxDestinationOrderOptimizer::getBestOrder() const
{
    // The final entry is the origin's slot, which no swap reaches, so it is cut off.
    return std::vector<int32_t>(mBestOrder.begin(), mBestOrder.end() - 1);
}

bool QxDestinationOrderOptimizer::searchOrders(uint32_t previous, uint32_t* remaining, uint32_t count,
                                               float costSoFar)
{
    if (count == 0)
        return false;
    if (count == 1) {
        const uint32_t candidate = remaining[0];
        float cost = 0.0f;
        if (!getLegCost(previous, candidate, cost))
            return false;
        float total = costSoFar + cost;
        if (mFixedLast) {
            float last = 0.0f;
            if (!getLegCost(candidate, uint32_t(mStops.size() - 2), last))
                return false;
            total += last;
        }
        if (!mFound || mBest > total) {
            mBest = total;
            // remaining points into mOrder, so at this depth mOrder holds the whole order, earlier
            // choices included.
            mBestOrder = mOrder;
            mFound = true;
        }
        return true;
    }
    bool any = false;
    auto tryFirst = [&]() {
        float cost = 0.0f;
        // Cutting here loses no better order as long as leg costs are not negative.
        if (getLegCost(previous, remaining[0], cost) && mBest > costSoFar + cost)
            any = searchOrders(remaining[0], remaining + 1, count - 1, costSoFar + cost) || any;
    };
    tryFirst();
    for (uint32_t j = 1; j < count; ++j) {
        std::swap(remaining[0], remaining[j]);
        tryFirst();
        // Undoing the swap gives the next j the same arrangement, so each entry comes first once.
        std::swap(remaining[0], remaining[j]);
    }
    return any;
}

bool QxDestinationOrderOptimizer::getLegCost(uint32_t from, uint32_t to, float& cost)
{
    QxLogger logger(2);
    if (mStops[from] == mStops[to]) {
        QxLogStream message = logger.log(2);
        message << "mDestinations have multiple times the same routing node, nodeID: " << mStops[from];
        message.flush();
    }
    if (from == to) {
        QxLogStream message = logger.log(2);
        message << "mDestinations have multiple times the same index: " << from;
        message.flush();
        return false;
    }
    // A stop given twice, one copy right after the other, is no order to choose, although the search now
    // answers a stop to itself with a route of no length.
    if (mStops[from] == mStops[to])
        return false;
    // Row from, column to: with 4 stops, going from 3 to 1 uses cell 13. The two directions are
    // priced separately.
    Cell& cell = mCosts[size_t(from) * mStops.size() + to];
    if (!cell.mComputed) {
        // Set whatever the result, so a pair without a route is not searched again.
        cell.mComputed = true;
        QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route = mSolver.findPath(mStops[from], mStops[to], mOptions);
        cell.mValid = bool(route);
        cell.mCost = route ? float(mOptions.mByTime ? route->getDuration() : route->getLength()) : -1.0f;
    }
    cost = cell.mCost;
    return cell.mValid;
}
