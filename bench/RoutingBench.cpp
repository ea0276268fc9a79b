/*
 * Checks and times shortest path searches on one generated venue. The venue is written to a
 * database in a temporary folder, loaded through the solver, and its footpath part is copied into
 * a Boost graph with the same node numbers. One list of random node pairs then goes through the
 * solver, Boost's A* and Boost's Dijkstra in each round. Costs are compared after the timing, and
 * a mismatch is printed and makes the program return 1.
 */
#include "QxVenueDatabaseWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueGenerator.h"
#include "foundation/QxPositionToolbox.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "routing/QxRoute.h"
#include "routing/QxRouteSearchOptions.h"
#include "routing/QxRoutingSolver.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Route queries on the large generated venue (the venue builder's shopping centre of 10 floors of 1,000
// rooms: footpaths along its corridors, stairs, escalators and lifts between the floors) read through the
// solver's own loading from the map database the builder writes, beside Boost Graph's A* search and
// Dijkstra search on the same graph with the same straight-line heuristic. Every side stops when the goal
// is settled; every query's costs must agree. Each side's time is the best of its rounds: on a shared
// machine the other processes only ever add time.

namespace {

// Each side answers 200 queries in each of 3 rounds, 600 searches in all; the reported time per
// query comes from its fastest round.
constexpr int mscQueries = 200;
constexpr int mscRounds = 3;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// Thrown by the visitors to leave a Boost search early, as the search functions offer no other way
// to stop. It carries no data: the cost is read from the distance array.
struct Found
{
};

// The steady clock never jumps backwards, so an adjustment of the system time cannot distort a
// measurement.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    // mkdtemp replaces the six X characters in place with a unique suffix, so the string must be
    // modifiable.
    std::string folder = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string path = folder + "/map.db";
    {
        // The inner scope releases the description before the graph is loaded; from here on the
        // data comes from the file alone.
        QxVenueDescription venue;
        std::string error;
        if (!QxVenueGenerator::generate({10, 1000, 1}, venue, error) ||
            !QxVenueDatabaseWriter::write(venue, path, error)) {
            std::fprintf(stderr, "the venue could not be written: %s\n", error.c_str());
            return 1;
        }
    }
    int failures = 0;
    {
        // Locals are destroyed in reverse order, so the solver goes before the objects whose
        // addresses it was given. The scope ends all of them before the folder is removed.
        QxEngine::QxPositionToolbox toolbox;
        QxSQLiteDatabase database;
        database.open(path, QxSQLiteDatabase::eReadOnly);
        QxFloorDAO floors(&database);
        QxRoutingSolver solver(&toolbox, &database, &floors);
        const QxRoutingGraph& graph = solver.getGraph();
        const uint32_t count = graph.getNodeCount();

        // Places' own (virtual) nodes are where routes start or end, never what they pass through: the
        // queries run between footpath nodes, and Boost's graph leaves the places' nodes unreachable.
        Graph boostGraph(count);
        std::vector<uint32_t> footpathNodes;
        uint32_t floorCount = 0;
        std::vector<int32_t> floorIDs;
        for (uint32_t slot = 0; slot < count; ++slot) {
            if (graph.mNodes[slot].mVirtual)
                continue;
            footpathNodes.push_back(slot);
            if (std::find(floorIDs.begin(), floorIDs.end(), graph.mNodes[slot].mFloorID) == floorIDs.end())
                floorIDs.push_back(graph.mNodes[slot].mFloorID);
            // An edge is copied only if both its ends are footpath nodes, and in its stored
            // direction, so a two-way path needs an entry at each end.
            for (const QxRoutingAdjacency& entry : graph.mNodes[slot].mOutgoing) {
                if (!graph.mNodes[entry.mTarget].mVirtual)
                    boost::add_edge(slot, entry.mTarget, entry.mLength, boostGraph);
            }
        }
        floorCount = uint32_t(floorIDs.size());

        // The fixed seed repeats the same queries from run to run with the same standard library.
        std::mt19937 random(7);
        std::uniform_int_distribution<size_t> pick(0, footpathNodes.size() - 1);
        std::vector<std::pair<uint32_t, uint32_t>> queries;
        for (int i = 0; i < mscQueries; ++i)
            queries.emplace_back(footpathNodes[pick(random)], footpathNodes[pick(random)]);

        std::vector<float> ours(queries.size()), astar(queries.size()), dijkstra(queries.size());
        // Allocated once, outside the timing, and indexed by node number. Boost sets the entries
        // anew at the start of each search, and that work is part of its measured time.
        std::vector<float> distances(count);
        std::vector<Vertex> predecessors(count);
        double oursBest = INFINITY, astarBest = INFINITY, dijkstraBest = INFINITY;
        QxRouteSearchOptions options;
        for (int round = 0; round < mscRounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < queries.size(); ++i) {
                QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route =
                    solver.findPath(queries[i].first, queries[i].second, options);
                // -1 marks a query without a route; real lengths are not negative, so it cannot be
                // mistaken for one.
                ours[i] = route ? float(route->getLength()) : -1.0f;
            }
            oursBest = std::min(oursBest, secondsSince(start));

            start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < queries.size(); ++i) {
                const QxRoutingGraphNode& goal = graph.mNodes[queries[i].second];
                const auto heuristic = [&](Vertex v) {
                    const QxRoutingGraphNode& n = graph.mNodes[v];
                    // Straight-line distance to the goal: offsets of 3, 4 and 0 give 5. A* finds
                    // the least cost as long as this does not exceed the length of the remaining
                    // path.
                    const float dx = n.mX - goal.mX, dy = n.mY - goal.mY, dz = n.mZ - goal.mZ;
                    return std::sqrt(dx * dx + dy * dy + dz * dz);
                };
                struct Heuristic : boost::astar_heuristic<Graph, float>
                {
                    // Keeps a reference to the lambda, which lives until the end of this query's
                    // iteration and so outlasts the search.
                    explicit Heuristic(const decltype(heuristic)& f) : mF(f) {}
                    float operator()(Vertex v) const { return mF(v); }
                    const decltype(heuristic)& mF;
                };
                struct GoalVisitor : boost::default_astar_visitor
                {
                    explicit GoalVisitor(Vertex goal) : mGoal(goal) {}
                    void examine_vertex(Vertex v, const Graph&)
                    {
                        // A vertex is examined when it leaves the queue, and its distance is then
                        // final. Stopping already when the goal is first discovered could report a
                        // longer path.
                        if (v == mGoal)
                            throw Found();
                    }
                    Vertex mGoal;
                };
                astar[i] = -1.0f;
                try {
                    boost::astar_search(boostGraph, queries[i].first, Heuristic(heuristic),
                                        boost::predecessor_map(predecessors.data())
                                            .distance_map(distances.data())
                                            .visitor(GoalVisitor(queries[i].second)));
                } catch (const Found&) {
                    // The exception has unwound the search, but the distances belong to main and
                    // still hold the goal's cost.
                    astar[i] = distances[queries[i].second];
                }
            }
            astarBest = std::min(astarBest, secondsSince(start));

            start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < queries.size(); ++i) {
                struct GoalVisitor : boost::default_dijkstra_visitor
                {
                    explicit GoalVisitor(Vertex goal) : mGoal(goal) {}
                    void examine_vertex(Vertex v, const Graph&)
                    {
                        if (v == mGoal)
                            throw Found();
                    }
                    Vertex mGoal;
                };
                dijkstra[i] = -1.0f;
                try {
                    boost::dijkstra_shortest_paths(boostGraph, queries[i].first,
                                                   boost::predecessor_map(predecessors.data())
                                                       .distance_map(distances.data())
                                                       .visitor(GoalVisitor(queries[i].second)));
                } catch (const Found&) {
                    dijkstra[i] = distances[queries[i].second];
                }
            }
            dijkstraBest = std::min(dijkstraBest, secondsSince(start));
        }

        for (size_t i = 0; i < queries.size(); ++i) {
            // A query from a node to itself has no route of ours (fewer than two segments).
            if (queries[i].first == queries[i].second)
                continue;
            // The tolerance is relative, with a floor for short paths: a cost of 250 allows 0.025,
            // a cost of 0.4 allows 0.0001. If no side found a path, all three hold -1 and agree.
            const float tolerance = 1e-4f * std::max(1.0f, dijkstra[i]);
            if (std::fabs(ours[i] - dijkstra[i]) > tolerance || std::fabs(astar[i] - dijkstra[i]) > tolerance) {
                std::fprintf(stderr, "query %zu (%u -> %u): ours %.4f, A* %.4f, Dijkstra %.4f\n", i,
                             queries[i].first, queries[i].second, ours[i], astar[i], dijkstra[i]);
                ++failures;
            }
        }
        // The node count includes the places' virtual nodes, while floors are counted from
        // footpath nodes only.
        std::printf("routing: %u nodes over %u floors, %zu queries (best of %d rounds)\n", count, floorCount,
                    queries.size(), mscRounds);
        std::printf("  ours %.3f ms/query, Boost A* %.3f ms/query, Boost Dijkstra %.3f ms/query\n",
                    oursBest * 1e3 / double(queries.size()), astarBest * 1e3 / double(queries.size()),
                    dijkstraBest * 1e3 / double(queries.size()));
        // A ratio below 1 means the solver was faster: 0.2 s against 0.5 s prints 0.40.
        std::printf("  ours / Boost A* %.2f, ours / Boost Dijkstra %.2f, costs %s\n", oursBest / astarBest,
                    oursBest / dijkstraBest, failures ? "DIFFER" : "equal");
    }
    std::filesystem::remove_all(folder);
    return failures ? 1 : 0;
}
