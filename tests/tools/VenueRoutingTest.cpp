/*
 * Checks the routing graph that footpaths, connectors and rooms of a venue description turn into.
 * In most tests the description is parsed and written to a database, which TableGraph then reads
 * back whole with plain SQL, so that the checks can ask for nodes by floor and point, for edges by
 * their two ends, and for what a place can reach. The test on walls builds the graph in memory
 * instead, the sample venue's test opens a bundle built beforehand, and the last test stops at the
 * parser, comparing its error messages.
 */
#include "QxVenueDatabaseWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueRoutingGraph.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// The routing tables read back with plain SQL, by column name, as a graph of names: apart from the
// engine's own reader, so that the two cannot share a misreading.
struct TableGraph
{
    // Attributes are held by name rather than by id, so a check can ask for "virtual" or "access"
    // directly.
    struct Node
    {
        double x = 0, y = 0, z = 0;
        long long floor = 0;
        std::set<std::string> attributes;
    };
    // An edge runs one way, from start to end; a stretch walked both ways is two entries here.
    struct Edge
    {
        long long start = 0, end = 0;
        double length = 0, time = 0;
        // Empty until the modality table is read, which is how a second modality for the same edge
        // is noticed.
        std::string modality;
        std::set<std::string> attributes;
    };

    // Ordered by node id: nodesAt returns ids in ascending order because of it, and the check for
    // gapless slots reads the first and last key.
    std::map<long long, Node> nodes;
    std::vector<Edge> edges;
    std::map<std::string, std::vector<long long>> placeNodes;
    std::map<std::string, long long> floorIds;
    // Every name the tables list, whether or not a node or edge uses it, so a name listed in
    // excess shows up in a comparison too.
    std::set<std::string> modalityNames, attributeNames;

    // The order of the queries matters: names come before the links that refer to them by id,
    // nodes before their attributes, and edges before their modalities and attributes. A link to
    // an id that was not read throws from at() instead of quietly adding an empty entry.
    explicit TableGraph(const std::string& path)
    {
        sqlite3* db = nullptr;
        // Opened read-only, so a missing file is an error and not a new, empty database.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
        // Runs one query and hands each result row to the callback, which reads the columns by
        // their position in the SELECT, from 0. A query that cannot be prepared, for instance for
        // lack of a table, is recorded as a failure and leaves its container empty.
        const auto each = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
                ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
                return;
            }
            while (sqlite3_step(statement) == SQLITE_ROW)
                row(statement);
            sqlite3_finalize(statement);
        };
        // SQLite gives a null pointer for a NULL column, from which no std::string may be built;
        // it becomes an empty text.
        const auto text = [](sqlite3_stmt* s, int c) {
            const unsigned char* t = sqlite3_column_text(s, c);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        // Id to name, needed just while reading: the links below are stored as ids and resolved
        // through these.
        std::map<long long, std::string> modalities, attributes;
        each("SELECT ID, name FROM modalities", [&](sqlite3_stmt* s) {
            modalities[sqlite3_column_int64(s, 0)] = text(s, 1);
            modalityNames.insert(text(s, 1));
        });
        each("SELECT ID, name FROM attributes", [&](sqlite3_stmt* s) {
            attributes[sqlite3_column_int64(s, 0)] = text(s, 1);
            attributeNames.insert(text(s, 1));
        });
        // Keyed the other way round, name to id, as the tests speak of floors by name.
        each("SELECT ID, name FROM floors",
             [&](sqlite3_stmt* s) { floorIds[text(s, 1)] = sqlite3_column_int64(s, 0); });
        // The empty braces are the attributes, which the next query fills in.
        each("SELECT ID, x, y, z, floorID FROM routingNodes", [&](sqlite3_stmt* s) {
            nodes[sqlite3_column_int64(s, 0)] = {sqlite3_column_double(s, 1),
                                                 sqlite3_column_double(s, 2),
                                                 sqlite3_column_double(s, 3),
                                                 sqlite3_column_int64(s, 4),
                                                 {}};
        });
        each("SELECT routingNodeID, attributeID FROM routingNodeAttributes", [&](sqlite3_stmt* s) {
            nodes.at(sqlite3_column_int64(s, 0)).attributes.insert(attributes.at(sqlite3_column_int64(s, 1)));
        });
        // From an edge's id in the table to its position in the vector, so nothing here depends on
        // the ids being consecutive or on the order of the rows.
        std::map<long long, size_t> edgeIndex;
        each("SELECT ID, startNodeID, endNodeID, length FROM routingEdges", [&](sqlite3_stmt* s) {
            // Taken before the push, the vector's size is the position the new edge is about to
            // get.
            edgeIndex[sqlite3_column_int64(s, 0)] = edges.size();
            edges.push_back(
                {sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_double(s, 3), 0, "", {}});
        });
        each("SELECT edgeID, modalityID, time FROM routingEdgeModalities", [&](sqlite3_stmt* s) {
            // The reference stays valid because the vector no longer grows once all edges are
            // read.
            Edge& edge = edges.at(edgeIndex.at(sqlite3_column_int64(s, 0)));
            EXPECT_TRUE(edge.modality.empty()) << "one modality an edge";
            edge.modality = modalities.at(sqlite3_column_int64(s, 1));
            edge.time = sqlite3_column_double(s, 2);
        });
        each("SELECT edgeID, attributeID FROM routingEdgeAttributes", [&](sqlite3_stmt* s) {
            edges.at(edgeIndex.at(sqlite3_column_int64(s, 0)))
                .attributes.insert(attributes.at(sqlite3_column_int64(s, 1)));
        });
        // A place has several rows, one for each node linked to it. The query asks for no order,
        // so placeNode picks a node by its attribute and not by its position.
        each("SELECT poiID, routingNodeID FROM poiRoutingNodes",
             [&](sqlite3_stmt* s) { placeNodes[text(s, 0)].push_back(sqlite3_column_int64(s, 1)); });
        sqlite3_close(db);
    }

    // The nodes at a point of a floor; without the "virtual" ones when `walked`.
    std::vector<long long> nodesAt(const std::string& floor, double x, double y, bool walked = false) const
    {
        // Coordinates are compared to within 0.0001, as they are computed values. A floor name
        // missing from the tables throws from at().
        std::vector<long long> found;
        for (const auto& [id, node] : nodes)
            if (node.floor == floorIds.at(floor) && std::abs(node.x - x) < 1e-4 && std::abs(node.y - y) < 1e-4 &&
                !(walked && node.attributes.count("virtual")))
                found.push_back(id);
        return found;
    }

    // Gives the edges of this one direction, all of them, so that a test can tell a doubled edge
    // from a single one. The pointers lead into this graph's own vector and are good for as long
    // as the graph lives and is not changed.
    std::vector<const Edge*> edgesBetween(long long start, long long end) const
    {
        std::vector<const Edge*> found;
        for (const Edge& edge : edges)
            if (edge.start == start && edge.end == end)
                found.push_back(&edge);
        return found;
    }

    // The first linked node with the attribute `kind`, or -1 for none; node ids count from 0, so
    // -1 cannot be mistaken for one. A place without any link throws.
    long long placeNode(const std::string& place, const char* kind) const
    {
        for (long long id : placeNodes.at(place))
            if (nodes.at(id).attributes.count(kind))
                return id;
        return -1;
    }

    // The nodes a route from `from` reaches over edges without the excluded attributes, passing through no
    // "virtual" node but its start.
    std::set<long long> reach(long long from, const std::set<std::string>& excluded) const
    {
        // Edges grouped by their start once per call, so that the search below need not scan the
        // whole list for each node.
        std::map<long long, std::vector<const Edge*>> outgoing;
        for (const Edge& edge : edges)
            outgoing[edge.start].push_back(&edge);
        // The start counts as reached, so a place always reaches itself.
        std::set<long long> reached = {from};
        std::deque<long long> queue = {from};
        while (!queue.empty()) {
            const long long node = queue.front();
            queue.pop_front();
            // A virtual node met on the way has been counted as reached but is not left again: a
            // place can end a route, yet not serve as a shortcut through it. The start is exempt,
            // since searches begin at a place's virtual node.
            if (node != from && nodes.at(node).attributes.count("virtual"))
                continue;
            for (const Edge* edge : outgoing[node]) {
                // One excluded attribute is enough to bar an edge: with "stairway" excluded, an
                // edge marked both "stairway" and "L2" is not taken.
                bool allowed = true;
                for (const std::string& a : edge->attributes)
                    allowed = allowed && !excluded.count(a);
                // The insertion succeeds just once for a node, so each is queued at most once and
                // the search ends although most edges lead back as well.
                if (allowed && reached.insert(edge->end).second)
                    queue.push_back(edge->end);
            }
        }
        return reached;
    }
};

// Two floors 5 m apart. On "a": two lines crossing at (10, 10); a third line starting where the first ends,
// at (20, 10), and turning north at (30, 10); a shop whose centre (27, 15) is nearest to that last stretch,
// and a kiosk whose centre (4, 14) is nearest to the first line. On "b": one line. An escalator up from the
// end of a line on "a" onto the line of "b", a lift at the west ends, and stairs whose landings lie off the
// lines.
const char* const kTwoFloors = R"({
  "name": "Paths", "anchor": {"latitude": 46.5, "longitude": 6.6},
  "buildings": [{"id": "house", "floors": [
    {"id": "a", "elevation": 0, "color": "#ffffff", "outline": [0, 0, 40, 40],
     "rooms": [{"name": "Shop", "rect": [25, 13, 29, 17]}, {"name": "Kiosk", "rect": [2, 12, 6, 16]}],
     "areas": [{"kind": "corridor", "rect": [0, 9, 30, 11]}],
     "paths": [[[0, 10], [20, 10]], [[10, 0], [10, 20]], [[20, 10], [30, 10], [30, 20]]]},
    {"id": "b", "elevation": 5, "color": "#ffffff", "outline": [0, 0, 40, 40],
     "paths": [[[0, 10], [30, 10]]]}]}],
  "connectors": [
    {"kind": "escalator", "stops": [{"floor": "a", "at": [10, 20]}, {"floor": "b", "at": [10, 10]}]},
    {"kind": "lift", "stops": [{"floor": "a", "at": [0, 10]}, {"floor": "b", "at": [0, 10]}]},
    {"kind": "stairs", "stops": [{"floor": "a", "at": [30, 25]}, {"floor": "b", "at": [30, 12]}]}]
})";

// Failures are noted with EXPECT, since the ASSERT macros return without a value and cannot stand
// in a function that returns one. The graph is copied out of the file and the database closed
// before this returns.
TableGraph writeGraph(const std::string& description, TempDir& dir)
{
    QxVenueDescription venue;
    std::string error;
    EXPECT_TRUE(venue.parse(description, "venue.json", "", error)) << error;
    const std::string path = dir.file("map.db");
    EXPECT_TRUE(QxVenueDatabaseWriter::write(venue, path, error)) << error;
    return TableGraph(path);
}

} // namespace

TEST(VenueRouting, FootpathsBecomeAGraphOfNodesWhereLinesMeetAndPlacesJoinTheirNearestPoint)
{
    TempDir dir;
    const TableGraph graph = writeGraph(kTwoFloors, dir);
    // Stairs have no modality of their own: they are walked, and told apart by the attribute
    // "stairway".
    EXPECT_EQ(graph.modalityNames, (std::set<std::string>{"walk", "escalator", "lift"}));
    EXPECT_EQ(graph.attributeNames,
              (std::set<std::string>{"virtual", "access", "intersection", "stairway", "escalator", "lift"}));
    // Slots from 0, every edge between two of them.
    ASSERT_FALSE(graph.nodes.empty());
    // The keys are distinct whole numbers in ascending order, so a first key of 0 and a last of
    // size - 1 leave no room for a gap.
    EXPECT_EQ(graph.nodes.begin()->first, 0);
    EXPECT_EQ(graph.nodes.rbegin()->first, (long long)graph.nodes.size() - 1);
    for (const TableGraph::Edge& edge : graph.edges)
        EXPECT_TRUE(graph.nodes.count(edge.start) && graph.nodes.count(edge.end));

    // One node at each point where lines meet; the crossing is an intersection, the shared end is not.
    struct Point
    {
        const char* floor;
        double x, y;
        bool intersection;
    };
    // At (10, 10) of "a" four stretches meet. At (20, 10) one line ends where the next begins, and
    // (30, 10) is a bend: a walker has no choice at either. On "b" the escalator lands at (10,
    // 10), which does not make it an intersection.
    const Point points[] = {{"a", 10, 10, true}, {"a", 20, 10, false}, {"a", 30, 10, false},
                            {"a", 0, 10, false}, {"b", 10, 10, false}, {"b", 30, 10, false}};
    for (const Point& p : points) {
        SCOPED_TRACE(std::string(p.floor) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        const std::vector<long long> at = graph.nodesAt(p.floor, p.x, p.y);
        // Looked up with virtual nodes included, so exactly one node of whatever kind may stand at
        // the point.
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(graph.nodes.at(at[0]).attributes.count("intersection"), p.intersection ? 1u : 0u);
        EXPECT_EQ(graph.nodes.at(at[0]).z, std::string(p.floor) == "a" ? 0.0 : 5.0);
    }

    // Edges by their ends: modality, attribute, length, time; and whether the way back exists alike.
    struct Expected
    {
        const char* what;
        const char* fromFloor;
        double fromX, fromY;
        const char* toFloor;
        double toX, toY;
        const char* modality;
        // An empty text means that the edge has no attribute at all, since the whole set is
        // compared.
        const char* attribute;
        double length, time;
        bool back;
    };
    // Connector lengths are measured along the slope. The escalator goes 10 m across and 5 m up,
    // the root of 125 or about 11.18, which at 0.5 takes 22.36; the stairs go 13 m across and 5 m
    // up, about 13.93, which at 0.6 takes 23.21. The lift has a fixed 30 on top of its rise: 30 +
    // 5 / 1.5 = 33.33. Level walking is length / 1.3.
    const double escalator = std::sqrt(125.0), stairs = std::sqrt(13.0 * 13.0 + 25.0);
    const Expected expected[] = {
        {"crossing, west to the kiosk's access", "a", 10, 10, "a", 4, 10, "walk", "", 6, 6 / 1.3, true},
        {"", "a", 4, 10, "a", 0, 10, "walk", "", 4, 4 / 1.3, true},
        {"crossing, north", "a", 10, 10, "a", 10, 20, "walk", "", 10, 10 / 1.3, true},
        {"shared end", "a", 20, 10, "a", 30, 10, "walk", "", 10, 10 / 1.3, true},
        {"shop's access cuts the line", "a", 30, 10, "a", 30, 15, "walk", "", 5, 5 / 1.3, true},
        {"", "a", 30, 15, "a", 30, 20, "walk", "", 5, 5 / 1.3, true},
        {"shop to its access", "a", 27, 15, "a", 30, 15, "walk", "", 3, 3 / 1.3, true},
        {"kiosk to its access", "a", 4, 14, "a", 4, 10, "walk", "", 4, 4 / 1.3, true},
        {"escalator up only", "a", 10, 20, "b", 10, 10, "escalator", "escalator", escalator, escalator / 0.5,
         false},
        {"lift", "a", 0, 10, "b", 0, 10, "lift", "lift", 5, 30 + 5 / 1.5, true},
        {"stairs", "a", 30, 25, "b", 30, 12, "walk", "stairway", stairs, stairs / 0.6, true},
        {"landing off the line", "a", 30, 25, "a", 30, 20, "walk", "", 5, 5 / 1.3, true},
        {"", "b", 30, 12, "b", 30, 10, "walk", "", 2, 2 / 1.3, true},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        // Virtual nodes are left out because a place's centre holds two nodes, the virtual one and
        // the ordinary one that the walk starts from; with both, the count of one below would fail
        // at (27, 15) and (4, 14).
        const std::vector<long long> from = graph.nodesAt(e.fromFloor, e.fromX, e.fromY, true);
        const std::vector<long long> to = graph.nodesAt(e.toFloor, e.toX, e.toY, true);
        ASSERT_EQ(from.size(), 1u);
        ASSERT_EQ(to.size(), 1u);
        const auto there = graph.edgesBetween(from[0], to[0]);
        ASSERT_EQ(there.size(), 1u);
        EXPECT_EQ(there[0]->modality, e.modality);
        EXPECT_EQ(there[0]->attributes,
                  std::string(e.attribute).empty() ? std::set<std::string>{} : std::set<std::string>{e.attribute});
        EXPECT_NEAR(there[0]->length, e.length, 1e-6);
        EXPECT_NEAR(there[0]->time, e.time, 1e-6);
        const auto back = graph.edgesBetween(to[0], from[0]);
        // For the escalator this demands that no edge leads back, whatever its modality.
        ASSERT_EQ(back.size(), e.back ? 1u : 0u);
        if (e.back) {
            EXPECT_EQ(back[0]->modality, e.modality);
        }
    }
    // The cut line is gone: no edge runs past the access node.
    EXPECT_TRUE(graph.edgesBetween(graph.nodesAt("a", 30, 10)[0], graph.nodesAt("a", 30, 20)[0]).empty());

    // Each place: a "virtual" node at its centre, joined by edges of no length to an ordinary node there, from
    // which the walk to the place's "access" node starts; the virtual and the access node linked to the
    // place. The corridor, no place, has none.
    EXPECT_EQ(graph.placeNodes.size(), 2u);
    // Places are named by floor and room number, counted from 1. The shop's centre (27, 15) is 3 m
    // from the line x = 30 and 5 m from the line y = 10, so its access is (30, 15); the kiosk's
    // (4, 14) drops 4 m to (4, 10).
    const std::map<std::string, std::pair<std::pair<double, double>, std::pair<double, double>>> places = {
        {"a.1", {{27, 15}, {30, 15}}}, {"a.2", {{4, 14}, {4, 10}}}};
    for (const auto& [place, where] : places) {
        SCOPED_TRACE(place);
        const long long virtualNode = graph.placeNode(place, "virtual");
        const long long access = graph.placeNode(place, "access");
        ASSERT_GE(virtualNode, 0);
        ASSERT_GE(access, 0);
        const std::vector<long long> inside = graph.nodesAt("a", where.first.first, where.first.second, true);
        ASSERT_EQ(inside.size(), 1u);
        // The comparison is ordered, and nodesAt lists ids ascending: the virtual node must
        // therefore have the lower id of the two.
        EXPECT_EQ(graph.nodesAt("a", where.first.first, where.first.second),
                  (std::vector<long long>{virtualNode, inside[0]}));
        // Both directions, as a route leaves a place at its virtual node and arrives there as
        // well.
        for (const auto& [start, end] : {std::pair{virtualNode, inside[0]}, std::pair{inside[0], virtualNode}}) {
            const auto joined = graph.edgesBetween(start, end);
            ASSERT_EQ(joined.size(), 1u);
            EXPECT_EQ(joined[0]->length, 0.0);
        }
        // Two links, virtual and access: the ordinary node at the centre is not linked to the
        // place.
        EXPECT_EQ(graph.placeNodes.at(place).size(), 2u);
        EXPECT_EQ(graph.nodesAt("a", where.second.first, where.second.second), std::vector<long long>{access});
    }
}

// A connector's id is a further attribute of its edges, listed once however many connectors share it; a
// connector without one keeps its kind's attribute alone.
TEST(VenueRouting, AConnectorsIdNamesItsEdgesBesideItsKind)
{
    json venue = json::parse(kTwoFloors);
    // Connector 1 is the lift and 2 the stairs, given the same id on purpose; connector 0, the
    // escalator, stays without one.
    venue["connectors"][1]["id"] = "L2";
    venue["connectors"][2]["id"] = "L2";
    TempDir dir;
    const TableGraph graph = writeGraph(venue.dump(), dir);
    EXPECT_EQ(graph.attributeNames,
              (std::set<std::string>{"virtual", "access", "intersection", "stairway", "escalator", "lift", "L2"}));
    // Sets of whole attribute sets: were a single lift edge, up or down, to lack its id, a second
    // set would appear under "lift" and the comparison would fail.
    std::map<std::string, std::set<std::set<std::string>>> byModality;
    // Footpath edges carry no attributes and are passed over, which leaves the stairs alone under
    // "walk".
    for (const TableGraph::Edge& edge : graph.edges)
        if (!edge.attributes.empty() && !edge.attributes.count("access") && !edge.attributes.count("virtual"))
            byModality[edge.modality].insert(edge.attributes);
    EXPECT_EQ(byModality["lift"], (std::set<std::set<std::string>>{{"lift", "L2"}}));
    EXPECT_EQ(byModality["walk"], (std::set<std::set<std::string>>{{"stairway", "L2"}}));
    EXPECT_EQ(byModality["escalator"], (std::set<std::set<std::string>>{{"escalator"}}));
}

// Walls stand between a place and its nearest footpath point. Footpaths y = 8 and x = 24. "Walled" (centre
// 15, 15) has a wall on its south side only: its nearest point (15, 8) is behind it, (24, 15) is reached
// past the wall's end. "Sealed" (33, 15) is walled all round: it is linked to its nearest point (33, 8) all
// the same, and named for it. "Open" (5, 15) has a wall off to its side that hides nothing.
TEST(VenueRouting, APlaceWithoutDoorsIsLinkedToTheNearestFootpathPointItReachesPastTheWalls)
{
    // "Walled" is 7 m from (15, 8) and 9 m from (24, 15), but the wall at y = 10 cuts the straight
    // line to the nearer one. The wall beside "Open" ends at x = 2 and so misses the line from (5,
    // 15) down to (5, 8).
    const char* const description = R"({
      "name": "Walls", "anchor": {"latitude": 46.5, "longitude": 6.6},
      "buildings": [{"id": "house", "floors": [
        {"id": "a", "color": "#ffffff", "outline": [0, 0, 40, 40],
         "rooms": [{"name": "Walled", "rect": [10, 10, 20, 20]}, {"name": "Sealed", "rect": [30, 12, 36, 18]},
                   {"name": "Open", "rect": [3, 13, 7, 17]}],
         "areas": [{"kind": "wall", "rect": [10, 9.9, 20, 10.1]},
                   {"kind": "wall", "rect": [30, 11.9, 36, 12.1]}, {"kind": "wall", "rect": [30, 17.9, 36, 18.1]},
                   {"kind": "wall", "rect": [29.9, 12, 30.1, 18]}, {"kind": "wall", "rect": [35.9, 12, 36.1, 18]},
                   {"kind": "wall", "rect": [0, 12, 2, 12.2]}],
         "paths": [[[0, 8], [40, 8]], [[24, 8], [24, 30]]]}]}]
    })";
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(description, "venue.json", "", error)) << error;
    // One list for each floor, here a single one, with a point for each room in the order of the
    // floor's rooms. The points are the centres of the rectangles, for "Walled" (10 + 20) / 2 = 15
    // both ways.
    std::vector<std::vector<QxVenueDescription::Point>> points(1);
    for (const QxVenueDescription::Room& room : venue.getFloors()[0]->mRooms)
        points[0].push_back(
            {(room.mRect.mMinX + room.mRect.mMaxX) / 2, (room.mRect.mMinY + room.mRect.mMaxY) / 2});
    QxVenueRoutingGraph graph;
    graph.build(venue, points);

    const std::map<std::string, QxVenueDescription::Point> expected = {
        {"a.1", {24, 15}}, {"a.2", {33, 8}}, {"a.3", {5, 8}}};
    std::map<std::string, std::vector<QxVenueDescription::Point>> accesses;
    // A place is linked to its virtual node too; just the access nodes tell where it joins the
    // footpaths.
    for (const QxVenueRoutingGraph::PlaceLink& link : graph.mPlaceLinks)
        if (graph.mNodes[link.mNode].mAccess)
            accesses[link.mPlaceId].push_back({graph.mNodes[link.mNode].mX, graph.mNodes[link.mNode].mY});
    // A place without any access gets an empty list from the subscript, which the size check then
    // reports.
    for (const auto& [place, at] : expected) {
        SCOPED_TRACE(place);
        ASSERT_EQ(accesses[place].size(), 1u);
        EXPECT_NEAR(accesses[place][0].mX, at.mX, 1e-9);
        EXPECT_NEAR(accesses[place][0].mY, at.mY, 1e-9);
    }
    // The whole list is compared, so neither "Walled" nor "Open" may be in it.
    EXPECT_EQ(graph.mPlacesLinkedThroughWalls, std::vector<std::string>{"a.2"});
}

// The sample venue: every place reaches every other, also with stairs and escalators avoided (through the
// lifts), and none on another floor without stairs, escalators and lifts but across the passage between the
// two buildings' ground floors.
TEST(VenueRouting, EveryPlaceOfTheSampleVenueReachesEveryOtherAccessiblyToo)
{
    const TableGraph graph(std::string(QX_SAMPLE_BUNDLE_DIR) + "/map.db");
    ASSERT_EQ(graph.placeNodes.size(), 56u) << "every room's place is linked";
    // The two ground floors that a passage joins on foot, the one case where a place on another
    // floor is reached without a connector of the excluded kinds.
    const std::set<long long> passage = {graph.floorIds.at("main-0"), graph.floorIds.at("annex-0")};
    std::map<std::string, long long> places;
    for (const auto& [place, nodes] : graph.placeNodes) {
        // One virtual node, and access nodes for the rest: the stairs and lifts have their landings too.
        size_t virtuals = 0, accesses = 0;
        for (long long node : nodes) {
            virtuals += graph.nodes.at(node).attributes.count("virtual");
            accesses += graph.nodes.at(node).attributes.count("access");
        }
        ASSERT_EQ(virtuals, 1u) << place;
        ASSERT_GE(accesses, 1u) << place;
        ASSERT_EQ(virtuals + accesses, nodes.size()) << place;
        // Routes are tried from virtual node to virtual node, the two ends at which reach allows
        // one.
        places[place] = graph.placeNode(place, "virtual");
        ASSERT_GE(places[place], 0) << place;
        ASSERT_GE(graph.placeNode(place, "access"), 0) << place;
    }
    size_t escalators = 0;
    for (const TableGraph::Edge& edge : graph.edges) {
        if (edge.modality != "escalator")
            continue;
        ++escalators;
        // An edge back between the same nodes is allowed as long as it is not an escalator itself.
        for (const TableGraph::Edge* back : graph.edgesBetween(edge.end, edge.start))
            EXPECT_NE(back->modality, "escalator") << "escalators run one way";
    }
    EXPECT_EQ(escalators, 2u);

    // The passage has none of these attributes, so it stays open even with all three excluded.
    const std::set<std::string> none, accessible = {"stairway", "escalator"},
                                      noConnector = {"stairway", "escalator", "lift"};
    // Three searches for each start, whose results are then compared with every place, the start
    // itself included.
    for (const auto& [from, node] : places) {
        const std::set<long long> all = graph.reach(node, none);
        const std::set<long long> withLift = graph.reach(node, accessible);
        const std::set<long long> floorOnly = graph.reach(node, noConnector);
        for (const auto& [to, target] : places) {
            EXPECT_TRUE(all.count(target)) << from << " to " << to;
            EXPECT_TRUE(withLift.count(target)) << from << " to " << to << " without stairs and escalators";
            const long long a = graph.nodes.at(node).floor, b = graph.nodes.at(target).floor;
            const bool walked = a == b || (passage.count(a) && passage.count(b));
            // Checked both ways: places on one floor or across the passage must be reached, and
            // all others must not. From "main-0" to "annex-0" is expected, from "main-0" to
            // "main-1" is not.
            EXPECT_EQ(floorOnly.count(target) == 1, walked) << from << " to " << to;
        }
    }
}

// Each case breaks one thing in the otherwise valid sample venue, and the message must name the
// very element by its path in the JSON, with indices from 0.
TEST(VenueRouting, BadFootpathsAndConnectorsAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char* what;
        std::function<void(json&)> change;
        const char* message;
    };
    // Returns a reference so that the changes land in the venue itself; without the explicit
    // return type the lambda would hand out a copy.
    const auto floor = [](json& v, int f) -> json& { return v["buildings"][0]["floors"][f]; };
    const Case cases[] = {
        {"paths not a list", [&](json& v) { floor(v, 1)["paths"] = "corridor"; },
         "buildings[0].floors[1].paths: expected an array of lines"},
        {"a line of one point", [&](json& v) { floor(v, 0)["paths"][2] = json::parse("[[0, 1], [0, 1]]"); },
         "buildings[0].floors[0].paths[2]: a line needs two different points or more"},
        {"a point of three letters", [&](json& v) { floor(v, 2)["paths"][1][3] = "abc"; },
         "buildings[0].floors[2].paths[1][3]: expected [x, y]"},
        {"a path off the floor", [&](json& v) { floor(v, 1)["paths"][0][2] = json::parse("[32, 90]"); },
         "buildings[0].floors[1].paths[0][2]: lies outside the floor's outline"},
        {"a ramp", [](json& v) { v["connectors"][1]["kind"] = "ramp"; },
         "connectors[1].kind: \"ramp\" is no connector kind: stairs, escalator, lift or passage"},
        {"one stop",
         [](json& v) {
             // Erasing moves the later stops down by one, so removing index 1 three times takes
             // the second, third and fourth stop and leaves the first.
             for (int stop = 0; stop < 3; ++stop)
                 v["connectors"][3]["stops"].erase(1);
         },
         "connectors[3].stops: expected two stops or more"},
        {"an unknown floor", [](json& v) { v["connectors"][0]["stops"][2]["floor"] = "roof"; },
         "connectors[0].stops[2].floor: no floor is named \"roof\""},
        {"a floor twice", [](json& v) { v["connectors"][2]["stops"][1]["floor"] = "main-1"; },
         "connectors[2].stops[1].floor: \"main-1\" has a stop already"},
        {"a floor without paths", [&](json& v) { floor(v, 2).erase("paths"); },
         "connectors[0].stops[2].floor: \"main-2\" has no paths to join"},
        {"a stop off its floor", [](json& v) { v["connectors"][3]["stops"][1]["at"] = json::parse("[-60, 0]"); },
         "connectors[3].stops[1].at: lies outside the floor's outline"},
        {"a stop without a point", [](json& v) { v["connectors"][1]["stops"][0].erase("at"); },
         "connectors[1].stops[0]: missing \"at\""},
        {"an id of the graph's own", [](json& v) { v["connectors"][3]["id"] = "lift"; },
         "connectors[3].id: \"lift\" names a routing attribute already"},
        {"an id read as a kind of transition", [](json& v) { v["connectors"][0]["id"] = "unknown"; },
         "connectors[0].id: \"unknown\" names a routing attribute already"},
        {"an id with a space", [](json& v) { v["connectors"][0]["id"] = "lift 2"; },
         "connectors[0].id: \"lift 2\" may hold only letters, digits, '-' and '_'"},
        {"an empty id", [](json& v) { v["connectors"][0]["id"] = ""; },
         "connectors[0].id: expected 1 to 64 characters"},
        {"an id not a text", [](json& v) { v["connectors"][0]["id"] = 2; }, "connectors[0].id: expected a string"},
    };
    for (const Case& c : cases) {
        // Read afresh for each case, so that one case's damage does not carry over into the next.
        json venue = json::parse(readFile(QX_SAMPLE_VENUE));
        c.change(venue);
        QxVenueDescription description;
        std::string error;
        EXPECT_FALSE(description.parse(venue.dump(), "venue.json", "", error)) << c.what;
        // Searched for within the error, which may hold more text around it. These checks do not
        // stop the loop, so one failing case does not hide the others.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}
