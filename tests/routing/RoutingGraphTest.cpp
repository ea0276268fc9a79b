#include "routing/RoutingFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// Three nodes on the ground floor, a virtual place node and an access node; walking both ways between 0
// and 1, one way from 1 to 2, and the place's edges.
std::string smallGraph()
{
    return routingSchema() + "INSERT INTO floors VALUES(1, 'Ground', -1, 4);" +
           "INSERT INTO attributes VALUES(0, 'virtual'), (1, 'access'), (2, 'intersection'), (3, 'stairs');" +
           "INSERT INTO modalities VALUES(0, 'walk'), (1, 'lift');" + sqlNode(0, 0, 0, 0, 1) +
           sqlNode(1, 10, 0, 0, 1) + sqlNode(2, 20, 0, 0, 1) + sqlNode(3, 10, 5, 0, 1) +
           "INSERT INTO routingNodeAttributes VALUES(3, 0), (1, 1), (2, 2);" + sqlEdge(0, 0, 1, 10) +
           sqlEdge(1, 1, 0, 10) + sqlEdge(2, 1, 2, 10) + sqlEdge(3, 3, 1, 5) + sqlEdge(4, 1, 3, 5) +
           "INSERT INTO routingEdgeAttributes VALUES(2, 3);" + sqlUse(0, 0, 5) + sqlUse(1, 0, 5) +
           sqlUse(2, 0, 4) + sqlUse(2, 1, 0) + sqlUse(3, 0, 2) + sqlUse(4, 0, 2) +
           "INSERT INTO poiRoutingNodes VALUES('cafe', 3), ('cafe-door', 1), ('nothing', 0);";
}

} // namespace

TEST(RoutingGraph, ReadsNodesEdgesUsesAndPlaceLinks)
{
    RoutingFixture fixture(smallGraph());
    const QxRoutingGraph& graph = fixture.graph();
    ASSERT_EQ(graph.getNodeCount(), 4u);
    ASSERT_EQ(graph.mNodes.size(), 4u + QxRoutingGraph::mscSpareNodes);
    ASSERT_EQ(graph.mEdges.size(), 5u + QxRoutingGraph::mscSpareEdges);
    EXPECT_TRUE(graph.mNodes[3].mVirtual);
    EXPECT_TRUE(graph.mNodes[1].mAccess);
    EXPECT_TRUE(graph.mNodes[2].mIntersection);
    EXPECT_EQ(graph.mNodes[2].mX, 20.0f);
    EXPECT_EQ(graph.mNodes[2].mFloorID, 1);
    ASSERT_EQ(graph.mNodes[1].mOutgoing.size(), 4u);
    EXPECT_EQ(graph.mEdges[2].mAttributeIDs, std::set<int32_t>({3}));
    // Edge 3 leaves the virtual node, edge 4 enters it.
    EXPECT_EQ(graph.mTouchingEdges.at(3), std::vector<uint32_t>({3, 4}));
    EXPECT_EQ(graph.mPlaceNodes.at("cafe"), 3u);
    EXPECT_EQ(graph.mAccessPlaces.at(1), "cafe-door");
    EXPECT_EQ(graph.mPlaceNodes.count("nothing") + graph.mAccessPlaces.count(0), 0u);
    // 10 / 4 is the fastest use; the lift's time of 0 does not count.
    EXPECT_FLOAT_EQ(graph.mSpeedFactor, 2.5f);

    std::list<std::string> names;
    fixture.solver().getModalities(names);
    fixture.solver().getAttributes(names);
    EXPECT_EQ(names, std::list<std::string>({"lift", "walk", "access", "intersection", "stairs", "virtual"}));
    EXPECT_EQ(fixture.solver().setModalityTimeForAttribute("stairs", "walk", 9.0f), 1);
    EXPECT_EQ(fixture.solver().setModalityTimeForAttribute("stairs", "swim", 9.0f), 0);
    // Node 1 uses edge 1, edge 2 walking and riding the lift, then edge 4.
    EXPECT_EQ(graph.mNodes[1].mOutgoing[1].mTime, 9.0f);
    EXPECT_EQ(graph.mNodes[1].mOutgoing[2].mTime, 0.0f);
}

// Every ID a row carries is checked at both ends of the table it indexes: the load ends cleanly (or the
// row is ignored) and nothing is written outside the tables (AddressSanitizer watches).
TEST(RoutingGraph, RowsWithIDsOutsideTheTablesEndTheLoadOrAreIgnored)
{
    struct Case
    {
        const char* name;
        std::string rows;
        bool loaded;
    };
    const std::string nodes = sqlNode(0, 0, 0, 0, 1) + sqlNode(1, 10, 0, 0, 1);
    const std::string edge = sqlEdge(0, 0, 1, 10) + sqlUse(0, 0, 1);
    const Case cases[] = {
        {"negative node ID", sqlNode(-1, 0, 0, 0, 1) + sqlNode(1, 10, 0, 0, 1) + edge, false},
        {"node ID past the count", sqlNode(0, 0, 0, 0, 1) + sqlNode(2, 10, 0, 0, 1) + edge, false},
        {"node ID past 32 bits", sqlNode(0, 0, 0, 0, 1) + sqlNode(4294967297LL, 10, 0, 0, 1) + edge, false},
        {"negative edge ID", nodes + sqlEdge(-1, 0, 1, 10), false},
        {"edge ID past the count", nodes + sqlEdge(1, 0, 1, 10), false},
        {"negative start node", nodes + sqlEdge(0, -1, 1, 10), false},
        {"negative end node", nodes + sqlEdge(0, 0, -5, 10), false},
        {"end node past the largest", nodes + sqlEdge(0, 0, 2, 10), false},
        {"negative length is left out", nodes + edge + sqlEdge(1, 1, 0, -3) + sqlUse(1, 0, 1), true},
        {"dangling attribute and use rows",
         nodes + edge +
             "INSERT INTO routingNodeAttributes VALUES(-1, 0), (2, 0), (12, 0);"
             "INSERT INTO routingEdgeAttributes VALUES(-1, 0), (1, 0), (21, 0);" +
             sqlUse(-1, 0, 1) + sqlUse(1, 0, 1) + sqlUse(20, 0, 1) +
             "INSERT INTO poiRoutingNodes VALUES('a', -1), ('b', 2), ('c', 11);",
         true},
    };
    for (const Case& c : cases) {
        RoutingFixture fixture(routingSchema() + c.rows);
        EXPECT_EQ(fixture.solver().loadGraph(), c.loaded) << c.name;
        const QxRoutingGraph& graph = fixture.graph();
        for (const QxRoutingGraphNode& node : graph.mNodes)
            for (const QxRoutingAdjacency& entry : node.mOutgoing)
                EXPECT_TRUE(graph.mEdges[entry.mEdge].isUsed()) << c.name;
        // Whatever was read, a request fails or succeeds without touching memory outside the tables.
        QxRoutingModule::QxIRouteRequestParameters request;
        request.mOrigin = RoutingFixture::at(0);
        request.mDestinations.push_back(RoutingFixture::at(1));
        testing::internal::CaptureStdout();
        const bool routed = bool(fixture.solver().computeRoute(request));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(routed, c.loaded) << c.name;
    }
}

// A length, coordinate or time that is not a finite number (SQLite stores 1e999 as infinity) is damage, not a
// value: the load is refused with the row named, so that no route of infinite length or instructions of
// meaningless turns come out of it. Values beyond a float's range are infinite once read.
TEST(RoutingGraph, NonFiniteNumbersRefuseTheLoadNamingTheRow)
{
    struct Case
    {
        const char* name;
        std::string rows;
        std::string problem;
    };
    const std::string nodes = sqlNode(0, 0, 0, 0, 1) + sqlNode(1, 10, 0, 0, 1);
    const std::string edge = sqlEdge(0, 0, 1, 10) + sqlUse(0, 0, 1);
    const Case cases[] = {
        {"infinite length", nodes + "INSERT INTO routingEdges VALUES(0, 0, 1, 1e999);" + sqlUse(0, 0, 1),
         "edge 0 has a length that is not a finite number"},
        {"length past a float", nodes + "INSERT INTO routingEdges VALUES(0, 0, 1, 1e300);" + sqlUse(0, 0, 1),
         "edge 0 has a length that is not a finite number"},
        {"negative infinite length", nodes + "INSERT INTO routingEdges VALUES(0, 0, 1, -1e999);" + sqlUse(0, 0, 1),
         "edge 0 has a length that is not a finite number"},
        {"infinite x", sqlNode(0, 0, 0, 0, 1) + "INSERT INTO routingNodes VALUES(1, 1e999, 0, 0, 1);" + edge,
         "node 1 has a coordinate that is not a finite number"},
        {"infinite height",
         "INSERT INTO routingNodes VALUES(0, 0, 0, -1e999, 1);" + sqlNode(1, 10, 0, 0, 1) + edge,
         "node 0 has a coordinate that is not a finite number"},
        {"infinite time", nodes + sqlEdge(0, 0, 1, 10) + "INSERT INTO routingEdgeModalities VALUES(0, 0, 1e999);",
         "the use of edge 0 has a time that is not a finite number"},
    };
    for (const Case& c : cases) {
        RoutingFixture fixture(routingSchema() + c.rows);
        EXPECT_FALSE(fixture.solver().loadGraph()) << c.name;
        EXPECT_EQ(fixture.graph().getLoadProblem(), c.problem) << c.name;
        QxRoutingModule::QxIRouteRequestParameters request;
        request.mOrigin = RoutingFixture::at(0);
        request.mDestinations.push_back(RoutingFixture::at(1));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(fixture.solver().computeRoute(request)) << c.name;
        testing::internal::GetCapturedStdout();
    }
    // Finite tables, and a map without routing tables, load without a problem to report.
    RoutingFixture finite(routingSchema() + nodes + edge);
    EXPECT_TRUE(finite.solver().loadGraph());
    EXPECT_EQ(finite.graph().getLoadProblem(), "");
    RoutingFixture none("CREATE TABLE floors(ID INTEGER);");
    EXPECT_FALSE(none.solver().loadGraph());
    EXPECT_EQ(none.graph().getLoadProblem(), "");
}

namespace {

// What the routing fuzz target asks of any graph: every outgoing use of a node names a used edge of the table
// that starts at the node and ends where the use says, with the edge's length, and every place and access
// link names a node of the graph.
void expectConsistent(const QxRoutingGraph& graph)
{
    const uint32_t nodes = graph.getNodeCount();
    ASSERT_LE(nodes, graph.mNodes.size());
    ASSERT_LE(graph.getEdgeCount(), graph.mEdges.size());
    for (uint32_t slot = 0; slot < nodes; ++slot) {
        for (const QxRoutingAdjacency& use : graph.mNodes[slot].mOutgoing) {
            ASSERT_LT(use.mEdge, graph.mEdges.size()) << "node " << slot;
            const QxRoutingGraphEdge& edge = graph.mEdges[use.mEdge];
            EXPECT_TRUE(edge.isUsed()) << "node " << slot << " edge " << use.mEdge;
            EXPECT_EQ(edge.mSource, slot) << "edge " << use.mEdge;
            EXPECT_EQ(use.mTarget, edge.mTarget) << "edge " << use.mEdge;
            EXPECT_LT(use.mTarget, nodes) << "edge " << use.mEdge;
            EXPECT_EQ(use.mLength, edge.mLength) << "edge " << use.mEdge;
        }
    }
    for (const auto& [place, slot] : graph.mPlaceNodes)
        EXPECT_LT(slot, nodes) << place;
    for (const auto& [slot, place] : graph.mAccessPlaces)
        EXPECT_LT(slot, nodes) << place;
}

// A route names only nodes of the graph, with finite, non-negative lengths.
void expectSound(const QxRoutingGraph& graph, const QxRoutingModule::QxIRoute* found)
{
    const auto* route = dynamic_cast<const QxRoutingModule::QxRoute*>(found);
    ASSERT_EQ(route != nullptr, found != nullptr);
    if (!route)
        return;
    for (const QxRoutingModule::QxRouteLeg& leg : route->getLegs()) {
        EXPECT_TRUE(std::isfinite(leg.mLength) && leg.mLength >= 0.0) << leg.mLength;
        for (const QxRoutingModule::QxRouteSegment& segment : leg.mSegments) {
            EXPECT_TRUE(segment.mNodeIndex >= 0 && uint32_t(segment.mNodeIndex) < graph.mNodes.size())
                << segment.mNodeIndex;
            EXPECT_TRUE(std::isfinite(segment.mLength) && segment.mLength >= 0.0f) << segment.mLength;
        }
    }
}

} // namespace

// Random tables, ids and all, in the fashion of the routing fuzz target, with its checks: every load ends
// with a consistent graph (or none), every route over it is sound, and a computation leaves the graph as it
// found it (its temporary nodes and edges gone). Some tables load and some requests find a route, so that
// the checks have something to look at.
TEST(RoutingGraph, RandomTablesLoadAndRouteWithoutFaults)
{
    std::mt19937 random(24);
    std::uniform_int_distribution<int> id(-3, 12);
    std::uniform_real_distribution<double> coordinate(-5, 5);
    std::bernoulli_distribution rare(0.02);
    int loaded = 0;
    int routed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Every other round keeps the node and edge IDs in their tables and only now and then lets an edge
        // leave them, so that graphs load; the others draw every ID at random, so that loads end.
        const bool wellFormed = round % 2 == 0;
        std::string sql = routingSchema() + "INSERT INTO attributes VALUES(0, 'virtual'), (1, 'access');";
        for (int i = 0; i < 8; ++i)
            sql += sqlNode(wellFormed ? i : id(random), coordinate(random), coordinate(random), 0, 1);
        const auto end = [&]() -> long long {
            const int drawn = id(random);
            if (!wellFormed)
                return drawn;
            return rare(random) ? drawn : std::uniform_int_distribution<int>(0, 7)(random);
        };
        for (int i = 0; i < 10; ++i) {
            const long long start = end();
            sql += sqlEdge(wellFormed ? i : id(random), start, end(), coordinate(random) + 4);
        }
        for (int i = 0; i < 12; ++i) {
            sql += sqlUse(id(random), id(random) % 2, coordinate(random) + 5);
            sql += "INSERT INTO routingNodeAttributes VALUES(" + std::to_string(id(random)) + "," +
                   std::to_string(id(random) % 2) + ");";
            sql += "INSERT INTO poiRoutingNodes VALUES('p" + std::to_string(i) + "'," +
                   std::to_string(id(random)) + ");";
        }
        RoutingFixture fixture(sql);
        const QxRoutingGraph& graph = fixture.graph();
        expectConsistent(graph);
        const uint32_t nodes = graph.getNodeCount();
        const uint32_t edges = graph.getEdgeCount();
        loaded += nodes > 0 ? 1 : 0;
        testing::internal::CaptureStdout();
        for (int pair = 0; pair < 10; ++pair) {
            QxRoutingModule::QxIRouteRequestParameters request;
            request.mOrigin = RoutingFixture::at(uint32_t(id(random)));
            request.mDestinations.push_back(RoutingFixture::at(uint32_t(id(random))));
            request.mDestinations.push_back(fixture.solver().getRoutingNodeForPlaceID("p" + std::to_string(pair)));
            if (!request.mDestinations.back())
                request.mDestinations.pop_back();
            const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = fixture.solver().computeRoute(request);
            routed += route ? 1 : 0;
            expectSound(graph, route.get());
            EXPECT_EQ(graph.getNodeCount(), nodes);
            EXPECT_EQ(graph.getEdgeCount(), edges);
            expectConsistent(graph);
        }
        testing::internal::GetCapturedStdout();
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(routed, 0);
}
