/*
 * Checks that routes between points in the middle of edges are right and leave no trace in the
 * graph. Both ends of a request are snapped to a corridor's edges, the solver links them in for
 * one computation, and the graph's own nodes are compared with a snapshot taken before. The
 * request is changed by that computation, so repeating it with the same nodes has to fail.
 */
#include "routing/RoutingFixture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// A corridor A(0,0) <-> B(10,0) both ways (edges 0 and 1) and a one-way corridor B -> C(20,0) (edge 2);
// walking at 1 unit a second.
std::string corridor()
{
    return routingSchema() +
           "INSERT INTO floors VALUES(1, 'Ground', -1, 4);"
           "INSERT INTO modalities VALUES(0, 'walk');" +
           sqlNode(0, 0, 0, 0, 1) + sqlNode(1, 10, 0, 0, 1) + sqlNode(2, 20, 0, 0, 1) + sqlEdge(0, 0, 1, 10) +
           sqlEdge(1, 1, 0, 10) + sqlEdge(2, 1, 2, 10) + sqlUse(0, 0, 10) + sqlUse(1, 0, 10) + sqlUse(2, 0, 10);
}

// What route computations must leave as they found it: the graph's own nodes and edges.
using Snapshot = std::vector<std::tuple<float, float, int32_t, std::vector<std::tuple<uint32_t, int32_t, float>>>>;
// Copies the values rather than pointing into the graph, so later changes show. A temporary edge
// still hanging on a permanent node would appear as an extra use in that node's list.
Snapshot snapshot(const QxRoutingGraph& graph)
{
    Snapshot result;
    for (uint32_t i = 0; i < graph.getNodeCount(); ++i) {
        const QxRoutingGraphNode& node = graph.mNodes[i];
        std::vector<std::tuple<uint32_t, int32_t, float>> uses;
        for (const QxRoutingAdjacency& use : node.mOutgoing)
            uses.emplace_back(use.mEdge, use.mModalityID, use.mTime);
        result.emplace_back(node.mX, node.mY, node.mFloorID, uses);
    }
    return result;
}

} // namespace

TEST(TemporaryNodes, OnEdgeEndsAreLinkedForOneComputationAndTakenOutAgain)
{
    struct Case
    {
        const char* name;
        float fromX, toX;
        bool routed;
        // Segment x positions and lengths.
        std::vector<float> xs, lengths;
    };
    // A segment's length is the way to the next segment, so the last one is 0: from 2 to 15 the
    // route turns at B, giving 10 - 2 = 8 and 15 - 10 = 5. Going from 17 to 12 would need an edge
    // from C to B, and there is none.
    const Case cases[] = {
        {"same two-way edge, forward", 2, 7, true, {2, 7}, {5, 0}},
        {"same two-way edge, backward", 7, 2, true, {7, 2}, {5, 0}},
        {"one-way edge, ahead", 12, 17, true, {12, 17}, {5, 0}},
        {"one-way edge, behind", 17, 12, false, {}, {}},
        {"different edges", 2, 15, true, {2, 10, 15}, {8, 5, 0}},
        {"from the one-way edge back", 15, 2, false, {}, {}},
    };
    for (const Case& c : cases) {
        RoutingFixture fixture(corridor());
        const Snapshot before = snapshot(fixture.graph());
        QxRoutingModule::QxIRouteRequestParameters request;
        request.mOrigin = fixture.solver().getRoutingNodeForPosition(fixture.scene(c.fromX, 1, 0));
        request.mDestinations.push_back(fixture.solver().getRoutingNodeForPosition(fixture.scene(c.toX, 1, 0)));
        ASSERT_TRUE(request.mOrigin && request.mDestinations.back()) << c.name;
        ASSERT_TRUE(static_cast<QxRoutingNode*>(request.mOrigin.get())->mOnEdge) << c.name;
        request.mRequestType = 0;
        QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = fixture.solver().computeRoute(request);
        // Compared before looking at the result, so failed computations must restore the graph
        // too.
        EXPECT_EQ(snapshot(fixture.graph()), before) << c.name;
        // Slots from the edge count up are the spare ones used for temporary edges.
        for (uint32_t slot = fixture.graph().getEdgeCount(); slot < fixture.graph().mEdges.size(); ++slot)
            EXPECT_FALSE(fixture.graph().mEdges[slot].isUsed()) << c.name;
        ASSERT_EQ(bool(route), c.routed) << c.name;
        if (!route)
            continue;
        // One destination gives one leg. Its y values are 0 although the ends were asked for at y
        // = 1, because they were snapped.
        const auto& segments = static_cast<QxRoutingModule::QxRoute*>(route.get())->getLegs().front().mSegments;
        ASSERT_EQ(segments.size(), c.xs.size()) << c.name;
        for (size_t i = 0; i < segments.size(); ++i) {
            EXPECT_NEAR(segments[i].mPosition.mXOrLongitude, c.xs[i], 1e-4) << c.name << " " << i;
            EXPECT_NEAR(segments[i].mPosition.mYOrLatitude, 0.0, 1e-6) << c.name << " " << i;
            EXPECT_NEAR(segments[i].mLength, c.lengths[i], 1e-4) << c.name << " " << i;
            // Time is the length at walking speed.
            EXPECT_NEAR(segments[i].mTime, c.lengths[i], 1e-4) << c.name << " " << i;
        }
        // The ends were turned into plain nodes at their temporary slots, which a later request refuses.
        EXPECT_GE(static_cast<QxRoutingNode*>(request.mOrigin.get())->mNodeIndex, fixture.graph().getNodeCount());
        testing::internal::CaptureStdout();
        EXPECT_FALSE(fixture.solver().computeRoute(request)) << c.name;
        // The message tells a refused origin from a route that was merely not found.
        EXPECT_NE(testing::internal::GetCapturedStdout().find("bad start node ids"), std::string::npos);
    }
}
