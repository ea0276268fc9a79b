#include "routing/QxRouteSearchOptions.h"
#include "routing/RandomVenue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// On random venues the search's cost equals Dijkstra's for the shortest and the fastest route, with and
// without excluded stairs and rides, and a pair without a path gives no route.
TEST(RouteSearch, CostEqualsDijkstrasOnRandomVenues)
{
    int routed = 0, unreachable = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        RandomVenue venue(seed, 60);
        RoutingFixture fixture(venue.sql());
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> node(0, int(venue.mNodes.size()) - 1);
        for (int query = 0; query < 60; ++query) {
            const int a = node(random), b = node(random);
            const bool byTime = query % 2 == 1, noStairs = query % 3 == 1, noRide = query % 5 == 2;
            QxRoutingModule::QxIRouteRequestParameters request;
            request.mOrigin = RoutingFixture::at(uint32_t(a));
            request.mDestinations.push_back(RoutingFixture::at(uint32_t(b)));
            request.mRequestType = byTime ? 1 : 0;
            if (noStairs)
                request.mExcludedAttributes = {"stairs", "unknown"};
            if (noRide)
                request.mExcludedModalities = {"ride"};
            QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = fixture.solver().computeRoute(request);
            const double expected = venue.cheapest(a, b, byTime, noStairs, noRide);
            if (std::isinf(expected)) {
                EXPECT_FALSE(route) << seed << ": " << a << " -> " << b;
                unreachable += std::isinf(expected);
                continue;
            }
            ASSERT_TRUE(route) << seed << ": " << a << " -> " << b;
            const double found = byTime ? route->getDuration() : route->getLength();
            EXPECT_NEAR(found, expected, 1e-4 * std::max(1.0, expected)) << seed << ": " << a << " -> " << b;
            ++routed;
            // Segments reach from the start to the goal, and exclusions hold on every one of them.
            const auto& leg = static_cast<QxRoutingModule::QxRoute*>(route.get())->getLegs().front();
            EXPECT_EQ(leg.mSegments.front().mNodeIndex, a);
            EXPECT_EQ(leg.mSegments.back().mNodeIndex, b);
            for (const auto& segment : leg.mSegments) {
                EXPECT_FALSE(noStairs && segment.mAttributeIDs.count(0));
                EXPECT_FALSE(noRide && segment.mModalityID == 1);
            }
        }
    }
    // Both kinds of pair were met.
    EXPECT_GT(routed, 100);
    EXPECT_GT(unreachable, 0);
}

// A graph whose uses have no time has no speed factor: the fastest search then goes without heuristic
// rather than with an infinite weight (which makes NaN costs of the open list).
TEST(RouteSearch, WithoutTimedUsesTheFastestSearchHasNoHeuristic)
{
    RoutingFixture fixture(routingSchema() + sqlNode(0, 0, 0, 0, 1) + sqlNode(1, 10, 0, 0, 1) +
                           sqlNode(2, 20, 0, 0, 1) + sqlEdge(0, 0, 1, 10) + sqlEdge(1, 1, 2, 10) +
                           sqlUse(0, 0, 0) + sqlUse(1, 0, 0));
    EXPECT_EQ(fixture.solver().getHeuristicWeight(true), 0.0f);
    EXPECT_EQ(fixture.solver().getHeuristicWeight(false), 1.0f);
    QxRouteSearchOptions options;
    options.mByTime = true;
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route = fixture.solver().findPath(0, 2, options);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->getLegs().front().mSegments.size(), 3u);
    EXPECT_EQ(route->getLength(), 20.0);
}

// From a node to itself, a virtual one (a place) or not, in both searches and as any leg of a route: a route
// of no length, its two segments at the node on its floor, which the navigation takes as an arrival there.
// Without it a place asked as its own destination had "no route".
TEST(RouteSearch, AStartThatIsTheGoalIsARouteOfNoLength)
{
    const std::string sql =
        routingSchema() + "INSERT INTO modalities VALUES(0, 'walk'), (1, 'lift');" +
        "INSERT INTO attributes VALUES(0, 'virtual');" + sqlNode(0, 0, 0, 0, 1) + sqlNode(1, 10, 0, 0, 1) +
        sqlNode(2, 10, 0, 5, 2) + "INSERT INTO routingNodeAttributes VALUES(0, 0);" + sqlEdge(0, 0, 1, 10) +
        sqlEdge(1, 1, 0, 10) + sqlEdge(2, 1, 2, 5) + sqlUse(0, 0, 10) + sqlUse(1, 0, 10) + sqlUse(2, 1, 35);
    RoutingFixture fixture(sql);
    struct Case
    {
        uint32_t mNode;
        bool mByTime;
        int32_t mModality;
    };
    const Case cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mNode);
        QxRouteSearchOptions options;
        options.mByTime = c.mByTime;
        options.mLegIndex = 3;
        QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route = fixture.solver().findPath(c.mNode, c.mNode, options);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->getLength(), 0.0);
        EXPECT_EQ(route->getDuration(), 0.0);
        ASSERT_EQ(route->getLegs().size(), 1u);
        EXPECT_EQ(route->getLegs()[0].mIndex, 3);
        const auto& segments = route->getLegs()[0].mSegments;
        ASSERT_EQ(segments.size(), 2u);
        const QxRoutingGraphNode& node = fixture.graph().mNodes[c.mNode];
        for (const auto& segment : segments) {
            EXPECT_EQ(segment.mNodeIndex, int32_t(c.mNode));
            EXPECT_EQ(segment.mPosition.mXOrLongitude, node.mX);
            EXPECT_EQ(segment.mFloorID, node.mFloorID);
            EXPECT_EQ(segment.mLength, 0.0f);
            EXPECT_EQ(segment.mTime, 0.0f);
            EXPECT_EQ(segment.mModalityID, c.mModality);
        }
    }

    // A route that comes back to where it started: the second leg is of no length, the route whole.
    QxRoutingModule::QxIRouteRequestParameters request;
    request.mDestinationsOrder = QxRoutingModule::QxIRouteRequestParameters::eInOrder;
    request.mOrigin = RoutingFixture::at(1);
    request.mDestinations = {RoutingFixture::at(2), RoutingFixture::at(2)};
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> twice = fixture.solver().computeRoute(request);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->getLegs().size(), 2u);
    EXPECT_NEAR(twice->getLength(), 5.0, 1e-6);
}

// Virtual start and goal nodes are centred among their neighbours in the direction searched; one without
// neighbours in that direction keeps its place.
TEST(RouteSearch, VirtualEndsAreCentredAmongTheirNeighbours)
{
    const std::string sql =
        routingSchema() + "INSERT INTO attributes VALUES(0, 'virtual');" + sqlNode(0, 0, 0, 0, 1) +
        sqlNode(1, 10, 0, 0, 1) + sqlNode(2, 10, 10, 0, 1) + sqlNode(3, 50, 50, 0, 1) + sqlNode(4, 70, 70, 0, 1) +
        "INSERT INTO routingNodeAttributes VALUES(3, 0), (4, 0);" + sqlEdge(0, 0, 1, 10) + sqlEdge(1, 1, 3, 3) +
        sqlEdge(2, 2, 3, 3) + sqlEdge(3, 1, 2, 10) + sqlEdge(4, 4, 0, 5) + sqlUse(0, 0, 10) + sqlUse(1, 0, 3) +
        sqlUse(2, 0, 3) + sqlUse(3, 0, 10) + sqlUse(4, 0, 5);
    RoutingFixture fixture(sql);
    QxRouteSearchOptions options;
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route = fixture.solver().findPath(0, 3, options);
    ASSERT_TRUE(route);
    const auto& segments = route->getLegs().front().mSegments;
    // The edge into the virtual goal adds no segment, length or time.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments.back().mNodeIndex, 1);
    EXPECT_EQ(route->getLength(), 10.0);
    const QxRoutingGraphNode& centred = fixture.graph().mNodes[3];
    EXPECT_FLOAT_EQ(centred.mX, 10.0f);
    EXPECT_FLOAT_EQ(centred.mY, 5.0f);

    // Node 4 only has an edge out: as a goal it has no neighbour to be centred on.
    EXPECT_FALSE(fixture.solver().findPath(1, 4, options));
    const QxRoutingGraphNode& alone = fixture.graph().mNodes[4];
    EXPECT_EQ(alone.mX, 70.0f);
    EXPECT_EQ(alone.mY, 70.0f);
}
