#include "foundation/QxPositionToolbox.h"
#include "map/QxFloorDAO.h"
#include "map/QxSQLiteDatabase.h"
#include "routing/QxRoute.h"
#include "routing/QxRouteSearchOptions.h"
#include "routing/QxRoutingSolver.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <sqlite3.h>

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

// Route queries on a large generated venue (floors of jittered grids of two-way corridors, stairs between
// the floors) read through the solver's own loading from an SQLite file of the routing tables, beside
// Boost Graph's A* search and Dijkstra search on the same graph with the same straight-line heuristic.
// Every side stops when the goal is settled; every query's costs must agree. Each side's time is the best
// of its rounds: on a shared machine the other processes only ever add time.

namespace {

constexpr int mscFloors = 5;
constexpr int mscSide = 150;
constexpr int mscQueries = 200;
constexpr int mscRounds = 3;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct Found
{
};

bool exec(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The routing tables of the venue, written with SQLite itself.
bool writeVenue(const std::string& path)
{
    sqlite3* connection = nullptr;
    if (sqlite3_open(path.c_str(), &connection) != SQLITE_OK)
        return false;
    bool ok = exec(connection, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; BEGIN;"
                               "CREATE TABLE tableVersions(tableName TEXT, version INTEGER);"
                               "INSERT INTO tableVersions VALUES('floors', 1);"
                               "CREATE TABLE floors(ID INTEGER, name TEXT, zmin REAL, zmax REAL);"
                               "CREATE TABLE routingNodes(ID INTEGER, x REAL, y REAL, z REAL, floorID INTEGER);"
                               "CREATE TABLE routingEdges(ID INTEGER, startNodeID INTEGER, endNodeID INTEGER, "
                               "length REAL);"
                               "CREATE TABLE routingEdgeModalities(edgeID INTEGER, modalityID INTEGER, time REAL);"
                               "CREATE TABLE modalities(ID INTEGER, name TEXT);"
                               "INSERT INTO modalities VALUES(0, 'walk');");
    sqlite3_stmt* node = nullptr;
    sqlite3_stmt* edge = nullptr;
    sqlite3_stmt* use = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(connection, "INSERT INTO routingNodes VALUES(?,?,?,?,?)", -1, &node, nullptr) == 0;
    ok = ok && sqlite3_prepare_v2(connection, "INSERT INTO routingEdges VALUES(?,?,?,?)", -1, &edge, nullptr) == 0;
    ok = ok &&
         sqlite3_prepare_v2(connection, "INSERT INTO routingEdgeModalities VALUES(?,0,?)", -1, &use, nullptr) == 0;
    std::mt19937 random(24);
    std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
    std::uniform_real_distribution<float> stretch(1.0f, 1.4f);
    std::vector<float> xs, ys, zs;
    for (int floor = 0; ok && floor < mscFloors; ++floor) {
        const std::string row = "INSERT INTO floors VALUES(" + std::to_string(floor) + ", 'L" +
                                std::to_string(floor) + "', " + std::to_string(floor * 5 - 1) + ", " +
                                std::to_string(floor * 5 + 4) + ");";
        ok = exec(connection, row.c_str());
        for (int y = 0; y < mscSide; ++y) {
            for (int x = 0; x < mscSide; ++x) {
                xs.push_back(x * 10.0f + jitter(random));
                ys.push_back(y * 10.0f + jitter(random));
                zs.push_back(floor * 5.0f);
                sqlite3_bind_int(node, 1, int(xs.size() - 1));
                sqlite3_bind_double(node, 2, xs.back());
                sqlite3_bind_double(node, 3, ys.back());
                sqlite3_bind_double(node, 4, zs.back());
                sqlite3_bind_int(node, 5, floor);
                ok = ok && sqlite3_step(node) == SQLITE_DONE;
                sqlite3_reset(node);
            }
        }
    }
    int edgeID = 0;
    auto link = [&](int a, int b) {
        const float dx = xs[a] - xs[b], dy = ys[a] - ys[b], dz = zs[a] - zs[b];
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz) * stretch(random);
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            sqlite3_bind_int(edge, 1, edgeID);
            sqlite3_bind_int(edge, 2, from);
            sqlite3_bind_int(edge, 3, to);
            sqlite3_bind_double(edge, 4, length);
            ok = ok && sqlite3_step(edge) == SQLITE_DONE;
            sqlite3_reset(edge);
            sqlite3_bind_int(use, 1, edgeID);
            sqlite3_bind_double(use, 2, length / 1.4);
            ok = ok && sqlite3_step(use) == SQLITE_DONE;
            sqlite3_reset(use);
            ++edgeID;
        }
    };
    for (int floor = 0; ok && floor < mscFloors; ++floor) {
        for (int y = 0; y < mscSide; ++y) {
            for (int x = 0; x < mscSide; ++x) {
                const int a = (floor * mscSide + y) * mscSide + x;
                if (x + 1 < mscSide)
                    link(a, a + 1);
                if (y + 1 < mscSide)
                    link(a, a + mscSide);
                if (floor + 1 < mscFloors && x % 15 == 7 && y % 15 == 7)
                    link(a, a + mscSide * mscSide);
            }
        }
    }
    sqlite3_finalize(node);
    sqlite3_finalize(edge);
    sqlite3_finalize(use);
    ok = ok && exec(connection, "COMMIT;");
    sqlite3_close(connection);
    return ok;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::string path = folder + "/routing.db";
    if (!writeVenue(path)) {
        std::fprintf(stderr, "the venue could not be written\n");
        return 1;
    }
    int failures = 0;
    {
        QxEngine::QxPositionToolbox toolbox;
        QxSQLiteDatabase database;
        database.open(path, QxSQLiteDatabase::eReadOnly);
        QxFloorDAO floors(&database);
        QxRoutingSolver solver(&toolbox, &database, &floors);
        const QxRoutingGraph& graph = solver.getGraph();
        const uint32_t count = graph.getNodeCount();

        Graph boostGraph(count);
        for (uint32_t slot = 0; slot < count; ++slot) {
            for (const QxRoutingAdjacency& entry : graph.mNodes[slot].mOutgoing)
                boost::add_edge(slot, graph.mEdges[entry.mEdge].mTarget, graph.mEdges[entry.mEdge].mLength,
                                boostGraph);
        }

        std::mt19937 random(7);
        std::uniform_int_distribution<uint32_t> pick(0, count - 1);
        std::vector<std::pair<uint32_t, uint32_t>> queries;
        for (int i = 0; i < mscQueries; ++i)
            queries.emplace_back(pick(random), pick(random));

        std::vector<float> ours(queries.size()), astar(queries.size()), dijkstra(queries.size());
        std::vector<float> distances(count);
        std::vector<Vertex> predecessors(count);
        double oursBest = INFINITY, astarBest = INFINITY, dijkstraBest = INFINITY;
        QxRouteSearchOptions options;
        for (int round = 0; round < mscRounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < queries.size(); ++i) {
                QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route =
                    solver.findPath(queries[i].first, queries[i].second, options);
                ours[i] = route ? float(route->getLength()) : -1.0f;
            }
            oursBest = std::min(oursBest, secondsSince(start));

            start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < queries.size(); ++i) {
                const QxRoutingGraphNode& goal = graph.mNodes[queries[i].second];
                const auto heuristic = [&](Vertex v) {
                    const QxRoutingGraphNode& n = graph.mNodes[v];
                    const float dx = n.mX - goal.mX, dy = n.mY - goal.mY, dz = n.mZ - goal.mZ;
                    return std::sqrt(dx * dx + dy * dy + dz * dz);
                };
                struct Heuristic : boost::astar_heuristic<Graph, float>
                {
                    explicit Heuristic(const decltype(heuristic)& f) : mF(f) {}
                    float operator()(Vertex v) const { return mF(v); }
                    const decltype(heuristic)& mF;
                };
                struct GoalVisitor : boost::default_astar_visitor
                {
                    explicit GoalVisitor(Vertex goal) : mGoal(goal) {}
                    void examine_vertex(Vertex v, const Graph&)
                    {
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
            const float tolerance = 1e-4f * std::max(1.0f, dijkstra[i]);
            if (std::fabs(ours[i] - dijkstra[i]) > tolerance || std::fabs(astar[i] - dijkstra[i]) > tolerance) {
                std::fprintf(stderr, "query %zu (%u -> %u): ours %.4f, A* %.4f, Dijkstra %.4f\n", i,
                             queries[i].first, queries[i].second, ours[i], astar[i], dijkstra[i]);
                ++failures;
            }
        }
        std::printf("routing: %u nodes over %d floors, %zu queries (best of %d rounds)\n", count, mscFloors,
                    queries.size(), mscRounds);
        std::printf("  ours %.3f ms/query, Boost A* %.3f ms/query, Boost Dijkstra %.3f ms/query\n",
                    oursBest * 1e3 / double(queries.size()), astarBest * 1e3 / double(queries.size()),
                    dijkstraBest * 1e3 / double(queries.size()));
        std::printf("  ours / Boost A* %.2f, ours / Boost Dijkstra %.2f, costs %s\n", oursBest / astarBest,
                    oursBest / dijkstraBest, failures ? "DIFFER" : "equal");
    }
    std::filesystem::remove_all(folder);
    return failures ? 1 : 0;
}
