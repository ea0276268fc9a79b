/*
 * The constructor draws nodes and directed edges from a seed, and the two const methods then read
 * that one graph: one writes it out as SQL text, the other searches it directly, so a result
 * computed from the database can be checked against an independent one. A node's or edge's
 * position in its vector is also its id in the SQL. Changing either vector between the two calls
 * would make them describe different graphs.
 */
#pragma once

#include "routing/RoutingFixture.h"

#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

// A random routing graph of two floors, kept beside its SQL: nodes scattered over each floor, two-way and
// one-way corridors between near nodes (never shorter than the straight line), connectors between the
// floors, two modalities of different speeds ("walk" everywhere, "ride" on some edges, faster), and the
// attribute "stairs" on some edges. The test's own Dijkstra search answers the cheapest cost on it.
struct RandomVenue
{
    struct Use
    {
        int mModality;
        float mTime;
    };
    struct Edge
    {
        int mFrom, mTo;
        float mLength;
        bool mStairs;
        std::vector<Use> mUses;
    };

    RandomVenue(unsigned seed, int nodesPerFloor)
    {
        // One generator feeds every draw in sequence, so an added, removed or reordered draw
        // changes the rest of the graph for the same seed.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(0.0f, 100.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int floor = 0; floor < 2; ++floor) {
            for (int i = 0; i < nodesPerFloor; ++i)
                mNodes.push_back({coordinate(random), coordinate(random), floor * 5.0f});
        }
        auto distance = [&](int a, int b) {
            const float dx = mNodes[a][0] - mNodes[b][0], dy = mNodes[a][1] - mNodes[b][1],
                        dz = mNodes[a][2] - mNodes[b][2];
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        auto addEdge = [&](int a, int b, float length) {
            // Stairs and ride are drawn per directed edge, so the two directions of a corridor may
            // differ. Walking is on every edge, at speed 1.4.
            Edge edge{a, b, length, unit(random) < 0.15f, {{0, length / 1.4f}}};
            // The ride speed lies between 2 and 4: a length of 14 takes 10 to walk and 3.5 to 7 to
            // ride.
            if (unit(random) < 0.3f)
                edge.mUses.push_back({1, length / (2.0f + 2.0f * unit(random))});
            mEdges.push_back(edge);
        };
        const int count = int(mNodes.size());
        for (int a = 0; a < count; ++a) {
            for (int b = a + 1; b < count; ++b) {
                const bool sameFloor = mNodes[a][2] == mNodes[b][2];
                const float d = distance(a, b);
                // The floors are 5 apart in height, so a connector joins nodes less than about 6.2
                // apart horizontally (8² - 5² = 39).
                if ((sameFloor && d < 25.0f && unit(random) < 0.6f) || (!sameFloor && d < 8.0f)) {
                    const float length = d * (1.0f + 0.3f * unit(random));
                    const float direction = unit(random);
                    // Below 0.8 both directions are added, from 0.8 to 0.9 just b to a, and from
                    // 0.9 just a to b: 0.85 fails this test but passes the next.
                    if (direction < 0.8f || direction >= 0.9f)
                        addEdge(a, b, length);
                    if (direction < 0.9f)
                        addEdge(b, a, length);
                }
            }
        }
    }

    std::string sql() const
    {
        std::string text = routingSchema() + "INSERT INTO floors VALUES(1, 'Ground', -1, 4), (2, 'First', 4, 9);"
                                             "INSERT INTO attributes VALUES(0, 'stairs'), (1, 'virtual');"
                                             "INSERT INTO modalities VALUES(0, 'walk'), (1, 'ride');";
        text += "BEGIN;";
        for (size_t i = 0; i < mNodes.size(); ++i)
            text += sqlNode(long(i), mNodes[i][0], mNodes[i][1], mNodes[i][2], mNodes[i][2] > 0 ? 2 : 1);
        for (size_t i = 0; i < mEdges.size(); ++i) {
            text += sqlEdge(long(i), mEdges[i].mFrom, mEdges[i].mTo, mEdges[i].mLength);
            if (mEdges[i].mStairs)
                text += "INSERT INTO routingEdgeAttributes VALUES(" + std::to_string(i) + ", 0);";
            for (const Use& use : mEdges[i].mUses)
                text += sqlUse(long(i), use.mModality, use.mTime);
        }
        return text + "COMMIT;";
    }

    // The cheapest cost from a to b (infinity when b cannot be reached), by Dijkstra over the uses.
    double cheapest(int a, int b, bool byTime, bool noStairs, bool noRide) const
    {
        std::vector<std::vector<int>> outgoing(mNodes.size());
        for (size_t i = 0; i < mEdges.size(); ++i)
            outgoing[mEdges[i].mFrom].push_back(int(i));
        std::vector<double> cost(mNodes.size(), std::numeric_limits<double>::infinity());
        using Item = std::pair<double, int>;
        // std::greater puts the cheapest entry on top; the default order would give the dearest.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
        cost[a] = 0.0;
        open.push({0.0, a});
        while (!open.empty()) {
            const auto [c, node] = open.top();
            open.pop();
            // A node is pushed again whenever its cost drops, and the older entry stays queued:
            // after pushes at 9 and 7, the 9 is skipped here.
            if (c > cost[node])
                continue;
            for (int index : outgoing[node]) {
                const Edge& edge = mEdges[index];
                if (noStairs && edge.mStairs)
                    continue;
                for (const Use& use : edge.mUses) {
                    if (noRide && use.mModality == 1)
                        continue;
                    // By length, an edge's uses all cost the same, so the modality matters just
                    // for time.
                    const double next = c + (byTime ? use.mTime : edge.mLength);
                    if (next < cost[edge.mTo]) {
                        cost[edge.mTo] = next;
                        open.push({next, edge.mTo});
                    }
                }
            }
        }
        return cost[b];
    }

    // Each node is x, y, z, with z 0 on the ground floor and 5 on the first.
    std::vector<std::vector<float>> mNodes;
    std::vector<Edge> mEdges;
};
