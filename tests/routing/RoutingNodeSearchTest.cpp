/*
 * Checks how the solver turns positions and place IDs into routing nodes on the small venue of two
 * floors, and how such nodes compare. A position is snapped to the nearest point the options
 * allow, which is either a graph node or a point on an edge, while a place ID leads to its virtual
 * node without any snapping. Each test builds its own fixture, and the tables of cases state the
 * expected slot, so renumbering the venue's nodes or edges breaks them.
 */
#include "routing/SnapVenue.h"

#include <gtest/gtest.h>

// Each row is one search whose result is compared by slot, kind and layer. The rows lean on exact
// distances in the venue: from (5,5) both the foot on edge 0 and node D at (5,10) are 5 away,
// which is what makes ties and limits testable.
TEST(RoutingNodeSearch, SnapsToTheNearestCandidateOfTheFloorsSearched)
{
    struct Case
    {
        const char* name;
        double x, y, z;
        // As the rows show, 0 takes graph nodes, 1 takes nodes and edge points, and 2 takes access
        // nodes.
        int mode;
        float maximum;
        const char* layer;
        // -1: none; otherwise the node slot or, on an edge, the edge's slot.
        int expected;
        bool onEdge;
        const char* layerName;
    };
    // The maximum is exclusive: a candidate 5 away is refused at 5 and taken at 5.001. At (35,1)
    // the edge from E to V passes 1 away, yet node 3, about 5.1 away, is the answer. A layer name
    // replaces the choice of floors by altitude: z = 0 lies outside First's range of 3 to 8, and F
    // is still found when that layer is named.
    const Case cases[] = {
        // The foot (5,0) and D are 5 away: the edge point, tested first, wins.
        {"edge point beats an equally near node", 5, 5, 0, 1, 200, "", 0, true, "Ground"},
        {"mode 0 takes nodes only", 5, 5, 0, 0, 200, "", 2, false, "Ground"},
        {"exactly the maximum distance", 5, 5, 0, 1, 5, "", -1, false, ""},
        {"just within it", 5, 5, 0, 1, 5.001f, "", 0, true, "Ground"},
        {"access nodes only", 5, 5, 0, 2, 200, "", 3, false, "Ground"},
        {"the edge to a virtual node is never taken", 35, 1, 0, 1, 200, "", 3, false, "Ground"},
        {"altitude in two floors' ranges: both searched", 5, 4, 3.5, 0, 200, "", 5, false, "First"},
        {"altitude in no floor's range", 5, 4, 20, 1, 200, "", -1, false, ""},
        {"restricted to a layer's floors", 5, 4, 0, 1, 200, "Ground", 0, true, "Ground"},
        {"the other layer", 0, 0, 0, 1, 200, "First", 5, false, "First"},
        {"an unknown layer", 0, 0, 0, 1, 200, "Roof", -1, false, ""},
    };
    RoutingFixture fixture(venue());
    for (const Case& c : cases) {
        QxRoutingNodeSearchOptions options;
        options.mMode = c.mode;
        options.mMaximumDistance = c.maximum;
        options.mLayerName = c.layer;
        QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> found =
            fixture.solver().getRoutingNodeForPosition(fixture.scene(c.x, c.y, c.z), options);
        ASSERT_EQ(bool(found), c.expected >= 0) << c.name;
        if (!found)
            continue;
        // The slot and the edge flag are not part of the interface, hence the cast to the concrete
        // node.
        const auto& node = static_cast<const QxRoutingNode&>(*found);
        EXPECT_EQ(node.mOnEdge, c.onEdge) << c.name;
        EXPECT_EQ(int(node.mOnEdge ? node.mEdgeID : node.mNodeIndex), c.expected) << c.name;
        EXPECT_EQ(node.getLayerName(), c.layerName) << c.name;
        EXPECT_TRUE(node.isFromPosition() && node.hasGraphPosition() && !node.isFromPlace()) << c.name;
        // The node keeps the position asked for; the snapped point is separate, in its graph
        // position.
        EXPECT_EQ(node.getPosition().mXOrLongitude, c.x) << c.name;
    }
    // An edge whose only modality is excluded is not snapped to (edge 1, B -> A, is the ride's).
    QxRoutingNodeSearchOptions options;
    // Excluding walk removes edge 0, and a name no modality has, such as fly, does no harm.
    options.mExcludedModalities = {"walk", "fly"};
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> found =
        fixture.solver().getRoutingNodeForPosition(fixture.scene(5, 5, 0), options);
    ASSERT_TRUE(found);
    EXPECT_EQ(static_cast<const QxRoutingNode&>(*found).mEdgeID, 1u);
    EXPECT_NEAR(found->getGraphPosition().mXOrLongitude, 5.0, 1e-5);
}

// A place ID finds a node when the place hangs on a virtual node, as the hall does. The shop is
// linked to an access node, so it is found by nearness instead.
TEST(RoutingNodeSearch, PlacesAndNearPlaces)
{
    RoutingFixture fixture(venue());
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode> hall = fixture.solver().getRoutingNodeForPlaceID("hall");
    ASSERT_TRUE(hall);
    EXPECT_TRUE(hall->isFromPlace());
    EXPECT_FALSE(hall->hasGraphPosition());
    EXPECT_EQ(hall->getPlaceID(), "hall");
    EXPECT_EQ(hall->getLayerName(), "Ground");
    EXPECT_FALSE(fixture.solver().getRoutingNodeForPlaceID("shop"));

    std::vector<QxPlaceNearPosition> places;
    // The radius is exclusive as well: the shop at (30,0) is exactly 10 away here. The next call
    // is near enough but asks for floor 2, where the shop is not.
    EXPECT_FALSE(fixture.solver().getPlacesNearPosition(30, 10, 0, 1, 10.0, places));
    EXPECT_FALSE(fixture.solver().getPlacesNearPosition(30, 9, 0, 2, 10.0, places));
    // Measured horizontally: the altitude does not count.
    EXPECT_TRUE(fixture.solver().getPlacesNearPosition(30, 9, 500, 1, 10.0, places));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].mPlaceID, "shop");
    EXPECT_DOUBLE_EQ(places[0].mDistance, 9.0);
    EXPECT_EQ(places[0].mX, 30.0f);
}

// Routing nodes compare by what they stand for: places by ID, points on edges by their point, nodes at graph
// nodes by the node.
TEST(RoutingNodeSearch, NodesAreEqualByKind)
{
    // The fixture is not read below; the nodes compared are made by hand.
    RoutingFixture fixture(venue());
    auto place = [](const char* id, uint32_t slot) {
        QxEngine::QxRefPtr<QxRoutingNode> node(new QxRoutingNode(true));
        node->mPlaceID = id;
        node->mNodeIndex = slot;
        return node;
    };
    auto onEdge = [](float x, uint32_t edge) {
        QxEngine::QxRefPtr<QxRoutingNode> node(new QxRoutingNode(false));
        node->mOnEdge = true;
        node->mX = x;
        node->mEdgeID = edge;
        return node;
    };
    auto atNode = [](uint32_t slot, float x) {
        QxEngine::QxRefPtr<QxRoutingNode> node(new QxRoutingNode(false));
        node->mNodeIndex = slot;
        node->mX = x;
        return node;
    };
    struct Case
    {
        const char* name;
        QxEngine::QxRefPtr<QxRoutingNode> a, b;
        bool equal;
    };
    // 5.0000005f is stored about 4.8e-7 above 5, inside the tolerance, and the points are equal
    // although their edges differ. For graph nodes the slot alone decides: x = 0 and x = 7 at slot
    // 2 are equal, while slots 1 and 2 at one point are not.
    const Case cases[] = {
        {"two places", place("hall", 4), place("shop", 3), false},
        {"one place twice", place("hall", 4), place("hall", 4), true},
        {"a place and its node", place("hall", 4), atNode(4, 0), false},
        {"a point on an edge and node 0", onEdge(5, 0), atNode(0, 5), false},
        {"two points within 1e-6", onEdge(5, 0), onEdge(5.0000005f, 1), true},
        {"two points apart", onEdge(5, 0), onEdge(5.01f, 0), false},
        {"one node", atNode(2, 0), atNode(2, 7), true},
        {"two nodes at one point", atNode(1, 0), atNode(2, 0), false},
    };
    // Both directions are tried, as equality between different kinds must not depend on which node
    // is asked.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->equals(*c.b), c.equal) << c.name;
        EXPECT_EQ(c.b->equals(*c.a), c.equal) << c.name;
    }
}
