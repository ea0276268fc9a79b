/*
 * Checks the order in which the solver visits destinations, and how a bad request fails, on small
 * databases generated from SQL text. Each test turns an order mode and graph slots into a request,
 * computes the route and reads back the leg indices, which are positions in the request's
 * destination list. Brute-force costs come from the same solver's single-pair search, so these
 * tests cover ordering and summing, not the search itself. Stdout is captured wherever the log is
 * part of the expectation.
 */
#include "routing/QxDestinationOrderOptimizer.h"
#include "routing/QxRouteSearchOptions.h"
#include "routing/RandomVenue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using QxRoutingModule::QxIRouteRequestParameters;
using QxRoutingModule::QxRoute;

// A grid of two-way corridors on one floor with random lengths: every stop reaches every other.
std::string grid(unsigned seed)
{
    std::mt19937 random(seed);
    // A factor of at least 1 keeps every corridor as long as the 10 units between its ends, so
    // straight-line distance never overestimates a path and a distance heuristic stays valid.
    std::uniform_real_distribution<float> stretch(1.0f, 1.5f);
    // One transaction around all the inserts spares SQLite a commit for each of them.
    std::string sql = routingSchema() + "INSERT INTO modalities VALUES(0, 'walk');BEGIN;";
    const int side = 8;
    int edge = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // IDs run row by row from 0 to 63, so (3, 2) is node 19; the tests use these numbers
            // as graph slots.
            sql += sqlNode(y * side + x, x * 10.0, y * 10.0, 0, 1);
            // Looking only right and up meets each corridor once; both directions are written
            // below.
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (x + dx >= side || y + dy >= side)
                    continue;
                // One draw serves both directions, so a to b costs the same as b to a.
                const float length = 10.0f * stretch(random);
                const int a = y * side + x, b = (y + dy) * side + x + dx;
                // The time of a use equals its length, so the fastest and the shortest route agree
                // on this grid.
                sql += sqlEdge(edge, a, b, length) + sqlUse(edge, 0, length) + sqlEdge(edge + 1, b, a, length) +
                       sqlUse(edge + 1, 0, length);
                edge += 2;
            }
        }
    }
    return sql + "COMMIT;";
}

// For each leg in travel order, the position in the request of the destination it ends at.
std::vector<int32_t> legIndices(const QxRoute& route)
{
    std::vector<int32_t> indices;
    for (const auto& leg : route.getLegs())
        indices.push_back(leg.mIndex);
    return indices;
}

} // namespace

// Every order against brute force over the permutations of the stops, priced with the solver's own
// single-pair searches.
TEST(RouteComputation, DestinationOrdersMatchBruteForce)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        RoutingFixture fixture(grid(seed));
        std::mt19937 random(seed);
        std::uniform_int_distribution<uint32_t> node(0, 63);
        // At six stops, order 1 already prices 720 permutations with six searches each.
        for (size_t count = 2; count <= 6; ++count) {
            std::vector<uint32_t> stops;
            // The stops must differ because a repeated one makes an ordering request fail. The
            // extra node drawn last becomes the origin, which is therefore none of the
            // destinations.
            while (stops.size() < count + 1) {
                const uint32_t candidate = node(random);
                if (std::find(stops.begin(), stops.end(), candidate) == stops.end())
                    stops.push_back(candidate);
            }
            const uint32_t origin = stops.back();
            // The result is dereferenced unchecked, which holds because the grid connects every
            // pair of nodes.
            auto legCost = [&](uint32_t a, uint32_t b) {
                return fixture.solver().findPath(a, b, QxRouteSearchOptions())->getLength();
            };
            // 0 keeps the given order, 1 permutes all stops, 2 permutes all but the last, and 3
            // goes to the nearest stop only.
            for (int order = 0; order <= 3; ++order) {
                QxIRouteRequestParameters request;
                // 0 asks for the shortest route, the measure legCost uses; left alone, a request
                // asks for the fastest.
                request.mRequestType = 0;
                request.mDestinationsOrder = order;
                request.mOrigin = RoutingFixture::at(origin);
                for (size_t i = 0; i < count; ++i)
                    request.mDestinations.push_back(RoutingFixture::at(stops[i]));
                QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> result = fixture.solver().computeRoute(request);
                ASSERT_TRUE(result);
                const QxRoute& route = static_cast<const QxRoute&>(*result);
                const std::vector<int32_t> indices = legIndices(route);
                EXPECT_EQ(std::vector<int32_t>(result->getDestinationIndices().begin(),
                                               result->getDestinationIndices().end()),
                          indices);
                double sum = 0.0;
                for (const auto& leg : route.getLegs())
                    sum += leg.mLength;
                EXPECT_NEAR(route.getLength(), sum, 1e-6);
                // Destinations and legs meet: leg i ends at the destination its index names.
                for (size_t i = 0; i < indices.size(); ++i)
                    EXPECT_EQ(route.getLegs()[i].mSegments.back().mNodeIndex, int32_t(stops[size_t(indices[i])]));

                // Here the route has a single leg. The strict comparison keeps the earlier stop on
                // a tie, as the solver is expected to.
                if (order == 3) {
                    double best = INFINITY;
                    int32_t nearest = -1;
                    for (size_t i = 0; i < count; ++i) {
                        const double cost = legCost(origin, stops[i]);
                        if (cost < best) {
                            best = cost;
                            nearest = int32_t(i);
                        }
                    }
                    EXPECT_EQ(indices, std::vector<int32_t>({nearest}));
                    continue;
                }
                // next_permutation returns false once it wraps round to the sorted sequence, so
                // starting sorted is what makes the loop see every permutation.
                std::vector<int32_t> permutation(count);
                std::iota(permutation.begin(), permutation.end(), 0);
                if (order == 0) {
                    EXPECT_EQ(indices, permutation);
                    continue;
                }
                double best = INFINITY;
                do {
                    // In a do-while loop, continue still evaluates the condition, so the
                    // permutation advances. With three stops only 0 1 2 and 1 0 2 get priced.
                    if (order == 2 && permutation.back() != int32_t(count - 1))
                        continue;
                    double total = 0.0;
                    uint32_t from = origin;
                    for (int32_t i : permutation) {
                        total += legCost(from, stops[size_t(i)]);
                        from = stops[size_t(i)];
                    }
                    best = std::min(best, total);
                } while (std::next_permutation(permutation.begin(), permutation.end()));
                // Lengths are compared rather than orders, since different orders may cost the
                // same. The tolerance absorbs rounding from adding the legs up separately.
                EXPECT_NEAR(route.getLength(), best, 1e-3) << "order " << order << ", " << count << " stops";
                if (order == 2) {
                    EXPECT_EQ(indices.back(), int32_t(count - 1));
                }
            }
        }
    }
}

// Equally cheap orders keep the first found, and equally near destinations the first in the request.
TEST(RouteComputation, TiesKeepTheFirst)
{
    // Node 0 lies midway between 1 and 2, each 10 away, so visiting both costs 10 + 20 = 30
    // whichever comes first.
    RoutingFixture fixture(routingSchema() + sqlNode(0, 0, 0, 0, 1) + sqlNode(1, -10, 0, 0, 1) +
                           sqlNode(2, 10, 0, 0, 1) + sqlEdge(0, 0, 1, 10) + sqlEdge(1, 1, 0, 10) +
                           sqlEdge(2, 0, 2, 10) + sqlEdge(3, 2, 0, 10) + sqlUse(0, 0, 10) + sqlUse(1, 0, 10) +
                           sqlUse(2, 0, 10) + sqlUse(3, 0, 10));
    for (int order : {1, 3}) {
        // Listing the same nodes both ways shows that a tie is settled by position in the request,
        // not by node number.
        for (const auto& destinations : {std::vector<uint32_t>{1, 2}, std::vector<uint32_t>{2, 1}}) {
            QxIRouteRequestParameters request;
            request.mDestinationsOrder = order;
            request.mOrigin = RoutingFixture::at(0);
            for (uint32_t slot : destinations)
                request.mDestinations.push_back(RoutingFixture::at(slot));
            QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = fixture.solver().computeRoute(request);
            ASSERT_TRUE(route);
            EXPECT_EQ(legIndices(static_cast<const QxRoute&>(*route)),
                      order == 1 ? std::vector<int32_t>({0, 1}) : std::vector<int32_t>({0}));
        }
    }
}

// Ordering is exhaustive, so it is bounded: more stops than the bound keep the request's order, and the
// log says so.
TEST(RouteComputation, TooManyStopsToOrderKeepTheGivenOrder)
{
    RoutingFixture fixture(grid(7));
    const uint32_t count = QxDestinationOrderOptimizer::mscMaximumStops + 1;
    for (int order : {1, 2}) {
        QxIRouteRequestParameters request;
        request.mDestinationsOrder = order;
        request.mOrigin = RoutingFixture::at(63);
        // The bound counts the stops that are permuted: the fixed last one is not.
        const uint32_t destinations = count + (order == 2 ? 1 : 0);
        // Slots 1, 6, 11 and so on are distinct and miss the origin 63. They must stay below 64,
        // so this spacing allows at most 13 destinations, which means a bound of at most 11 stops.
        for (uint32_t i = 0; i < destinations; ++i)
            request.mDestinations.push_back(RoutingFixture::at(i * 5 + 1));
        testing::internal::CaptureStdout();
        QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = fixture.solver().computeRoute(request);
        // Reading the text also ends the capture, before an assertion can leave the test early.
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(route);
        std::vector<int32_t> expected(destinations);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(legIndices(static_cast<const QxRoute&>(*route)), expected);
        EXPECT_NE(log.find("Too many destinations to order"), std::string::npos) << log;
    }
}

// The return value is false for good and bad requests alike; the outcome reaches the caller
// through the callback, as status 0 with a route or status 1 without one.
TEST(RouteComputation, InvalidRequestsFailAndTellTheCallback)
{
    struct Callback : QxRoutingModule::QxIRouteCallback
    {
        void onRouteComputed(int status, const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route) override
        {
            statuses.push_back(status);
            // Only whether a route came is kept, so the callback holds no reference to it.
            routes.push_back(bool(route));
        }
        std::vector<int> statuses;
        std::vector<bool> routes;
    };
    RoutingFixture fixture(grid(3));
    QxEngine::QxRefPtr<Callback> callback(new Callback());
    struct Case
    {
        const char* name;
        std::vector<uint32_t> destinations;
        int order;
        bool routed;
    };
    // Node 1000 lies outside the 64 of the grid and 7 outside the orders 0 to 3, while a
    // destination equal to the origin is still a valid route.
    const Case cases[] = {
        {"no destination", {}, 0, false},          {"bad end node", {1000}, 0, false},
        {"origin as destination", {0}, 0, true},   {"bad order", {1, 2}, 7, false},
        {"the same stop twice", {5, 5}, 1, false}, {"good", {5, 9}, 1, true},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        QxIRouteRequestParameters request;
        request.mCallback = callback;
        request.mDestinationsOrder = c.order;
        request.mOrigin = RoutingFixture::at(0);
        for (uint32_t slot : c.destinations)
            request.mDestinations.push_back(RoutingFixture::at(slot));
        EXPECT_FALSE(fixture.solver().computeRouteWithCallback(&request));
        // The last entry belongs to this case because the callback has run by the time the call
        // returns.
        EXPECT_EQ(callback->statuses.back(), c.routed ? 0 : 1) << c.name;
        EXPECT_EQ(callback->routes.back(), c.routed) << c.name;
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("bad end node ids: 1000"), std::string::npos);
    EXPECT_NE(log.find("Bad Destination order: 7"), std::string::npos);
    EXPECT_NE(log.find("multiple times the same routing node"), std::string::npos);
    // Counting catches a missed or doubled callback, which the checks on the last entry can
    // overlook when neighbouring cases end alike.
    EXPECT_EQ(callback->statuses.size(), std::size(cases));
}
