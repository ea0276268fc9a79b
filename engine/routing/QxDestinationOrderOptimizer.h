#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>
#include <limits>
#include <vector>

class QxRoutingSolver;
struct QxRouteSearchOptions;

// Finds the cheapest order in which to visit a route's destinations: a depth-first search over the orders
// that prunes every partial order not cheaper than the best complete one, pricing each ordered pair of
// stops with one search at most. The first order found keeps a tie. Made for one computation.
class QxDestinationOrderOptimizer
{
public:
    // The search is exhaustive, so its work grows with the factorial of the stops to order: beyond this
    // many, the route computation keeps the request's order instead (and says so in the log), so that a
    // request with many stops cannot stall the main thread.
    static constexpr uint32_t mscMaximumStops = 8;

    // Stops are node slots: destinations in request order, then the origin. With fixedLast the last
    // destination stays last. The solver and options are borrowed for the optimiser's life.
    QxDestinationOrderOptimizer(QxRoutingSolver& solver, uint32_t origin,
                                const std::vector<uint32_t>& destinations, const QxRouteSearchOptions& options,
                                bool fixedLast);

    // Searches every order; false when no order reaches all destinations.
    bool search();
    // The destinations' request positions in the best order (after a successful search).
    std::vector<int32_t> getBestOrder() const;

    // Depth-first over the first `count` entries of `remaining` (a part of the working order).
    bool searchOrders(uint32_t previous, uint32_t* remaining, uint32_t count, float costSoFar);
    // The cost of going from stop i to stop j; false when there is no route.
    bool getLegCost(uint32_t from, uint32_t to, float& cost);

private:
    struct Cell
    {
        bool mComputed = false;
        bool mValid = false;
        float mCost = 0.0f;
    };

    QxRoutingSolver& mSolver;
    const QxRouteSearchOptions& mOptions;
    std::vector<uint32_t> mStops;
    bool mFixedLast;
    uint32_t mCount;
    std::vector<uint32_t> mOrder;
    std::vector<Cell> mCosts;
    bool mFound = false;
    float mBest = std::numeric_limits<float>::infinity();
    std::vector<uint32_t> mBestOrder;
};
