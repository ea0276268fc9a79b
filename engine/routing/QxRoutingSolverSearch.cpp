// The solver's single-pair search.

#include "foundation/QxPositionToolbox.h"
#include "foundation/QxSRS.h"
#include "routing/QxRoute.h"
#include "routing/QxRouteSearchOptions.h"
#include "routing/QxRoutingSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Per node slot, for one search: one flat array, zero-filled once.
struct QxSearchRecord
{
    uint32_t mNodeIndex;
    // The entry through which the node got its best cost; null for the start.
    const QxRoutingAdjacency* mCameFrom;
    float mF;
    float mG;
    float mH;
    bool mInitialised;
    // g holds a cost.
    bool mReached;
    bool mClosed;
};

// An open-list entry. Improvements insert new entries and stale ones are skipped when they come out, so no
// decrease-key is needed; the sequence number makes entries of equal f come out in insertion order.
struct OpenEntry
{
    float mF;
    uint32_t mSequence;
    uint32_t mNode;
};

// Heap order: the lowest f, then the earliest insertion, on top.
struct LaterFirst
{
    bool operator()(const OpenEntry& a, const OpenEntry& b) const
    {
        return a.mF > b.mF || (a.mF == b.mF && a.mSequence > b.mSequence);
    }
};

struct FreeRecords
{
    void operator()(QxSearchRecord* records) const { std::free(records); }
};

int32_t reportedModality(int32_t modality, const QxRouteSearchOptions& options)
{
    if (options.mSubstitute && modality >= 0 && size_t(modality) < options.mSubstitutions.size())
        return options.mSubstitutions[size_t(modality)];
    return modality;
}

bool isExcluded(const QxRoutingAdjacency& entry, const QxRoutingGraphEdge& edge,
                const QxRouteSearchOptions& options)
{
    if (options.mExcludeModalities && !options.mExcludedModalityIDs.empty() &&
        options.mExcludedModalityIDs.count(entry.mModalityID))
        return true;
    if (options.mExcludeAttributes && !edge.mAttributeIDs.empty()) {
        for (int32_t attribute : edge.mAttributeIDs) {
            if (options.mExcludedAttributeIDs.count(attribute))
                return true;
        }
    }
    return false;
}

} // namespace

float QxRoutingSolver::getHeuristicWeight(bool byTime) const
{
    if (!byTime)
        return 1.0f;
    // Without any timed use no weight but 0 is admissible (and 1 / 0 would turn the heuristic into NaN).
    return mGraph.mSpeedFactor > 0.0f ? 1.0f / mGraph.mSpeedFactor : 0.0f;
}

float QxRoutingSolver::computeEndPieceRadius(QxRoutingGraphNode& node, bool outgoing)
{
    const auto touching = mGraph.mTouchingEdges.find(node.mIndex);
    if (touching == mGraph.mTouchingEdges.end())
        return 0.0f;
    std::vector<const QxRoutingGraphNode*> neighbours;
    for (uint32_t slot : touching->second) {
        const QxRoutingGraphEdge& edge = mGraph.mEdges[slot];
        if (!edge.isUsed())
            continue;
        if (outgoing && edge.mSource == node.mIndex)
            neighbours.push_back(&mGraph.mNodes[edge.mTarget]);
        else if (!outgoing && edge.mTarget == node.mIndex)
            neighbours.push_back(&mGraph.mNodes[edge.mSource]);
    }
    // Nothing to centre on: the node keeps its place.
    if (neighbours.empty())
        return 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (const QxRoutingGraphNode* neighbour : neighbours) {
        x += neighbour->mX;
        y += neighbour->mY;
        z += neighbour->mZ;
    }
    const float count = float(neighbours.size());
    node.mX = x / count;
    node.mY = y / count;
    node.mZ = z / count;
    float radius = 0.0f;
    for (const QxRoutingGraphNode* neighbour : neighbours) {
        const float dx = neighbour->mX - node.mX, dy = neighbour->mY - node.mY, dz = neighbour->mZ - node.mZ;
        radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return radius;
}

QxEngine::QxRefPtr<QxRoutingModule::QxRoute> QxRoutingSolver::findPath(uint32_t start, uint32_t goal,
                                                                       const QxRouteSearchOptions& options)
{
    std::vector<QxRoutingGraphNode>& nodes = mGraph.mNodes;
    const std::vector<QxRoutingGraphEdge>& edges = mGraph.mEdges;
    if (start >= nodes.size() || goal >= nodes.size())
        return {};
    const float weight = getHeuristicWeight(options.mByTime);
    // Taken before the goal may be centred below.
    const float goalX = nodes[goal].mX, goalY = nodes[goal].mY, goalZ = nodes[goal].mZ;

    const size_t slots = nodes.size();
    std::unique_ptr<QxSearchRecord, FreeRecords> recordMemory(
        static_cast<QxSearchRecord*>(std::calloc(slots, sizeof(QxSearchRecord))));
    if (!recordMemory)
        return {};
    QxSearchRecord* records = recordMemory.get();

    float endPieces = 0.0f;
    if (nodes[start].mVirtual)
        endPieces += computeEndPieceRadius(nodes[start], true);
    if (nodes[goal].mVirtual)
        endPieces += computeEndPieceRadius(nodes[goal], false);

    records[start].mNodeIndex = start;
    records[start].mInitialised = true;
    std::vector<OpenEntry> open;
    open.reserve(256);
    uint32_t sequence = 0;
    open.push_back({0.0f, sequence++, start});
    bool found = false;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), LaterFirst());
        const uint32_t current = open.back().mNode;
        open.pop_back();
        QxSearchRecord& record = records[current];
        if (record.mClosed)
            continue;
        record.mClosed = true;
        if (current == goal) {
            found = true;
            break;
        }
        const float g = record.mG;
        for (const QxRoutingAdjacency& entry : nodes[current].mOutgoing) {
            const QxRoutingGraphEdge& edge = edges[entry.mEdge];
            const uint32_t target = edge.mTarget;
            QxSearchRecord& next = records[target];
            if (next.mClosed)
                continue;
            const QxRoutingGraphNode& targetNode = nodes[target];
            if (targetNode.mVirtual && target != goal)
                continue;
            if (isExcluded(entry, edge, options))
                continue;
            if (!next.mInitialised) {
                next.mNodeIndex = target;
                next.mInitialised = true;
            }
            const float cost = g + (options.mByTime ? entry.mTime : edge.mLength);
            if (next.mReached && next.mG <= cost)
                continue;
            next.mG = cost;
            next.mH = 0.0f;
            if (weight > 0.0f) {
                const float dx = targetNode.mX - goalX, dy = targetNode.mY - goalY, dz = targetNode.mZ - goalZ;
                next.mH = std::max(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) - endPieces) * weight;
            }
            next.mF = cost + next.mH;
            next.mCameFrom = &entry;
            next.mReached = true;
            open.push_back({next.mF, sequence++, target});
            std::push_heap(open.begin(), open.end(), LaterFirst());
        }
    }
    if (!found)
        return {};

    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route(
        new QxRoutingModule::QxRoute(mGraph.mModalityNames, mGraph.mAttributeNames));
    route->getLegs().emplace_back();
    QxRoutingModule::QxRouteLeg& leg = route->getLegs().back();
    leg.mIndex = options.mLegIndex;
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> sceneSRS =
        mToolbox ? mToolbox->getSceneSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>();
    auto segmentOf = [&](const QxRoutingGraphNode& node, const QxRoutingAdjacency& entry,
                         const QxRoutingGraphEdge& edge, bool last) {
        QxRoutingModule::QxRouteSegment segment;
        segment.mNodeIndex = int32_t(node.mIndex);
        segment.mPosition = QxEngine::QxPosition(node.mX, node.mY, node.mZ, sceneSRS);
        segment.mTime = last ? 0.0f : entry.mTime;
        segment.mLength = last ? 0.0f : edge.mLength;
        segment.mModalityID = reportedModality(entry.mModalityID, options);
        segment.mAttributeIDs = edge.mAttributeIDs;
        segment.mFloorID = node.mFloorID;
        segment.mIntersection = node.mIntersection;
        return segment;
    };
    float length = 0.0f, duration = 0.0f;
    uint32_t current = goal;
    const QxRoutingAdjacency* entry = records[goal].mCameFrom;
    while (entry) {
        const QxRoutingGraphEdge& edge = edges[entry->mEdge];
        const uint32_t source = edge.mSource;
        if (!nodes[current].mVirtual && !nodes[source].mVirtual) {
            if (leg.mSegments.empty())
                leg.mSegments.push_back(segmentOf(nodes[current], *entry, edge, true));
            leg.mSegments.push_back(segmentOf(nodes[source], *entry, edge, false));
            length += edge.mLength;
            duration += entry->mTime;
        }
        current = source;
        entry = records[source].mCameFrom;
    }
    if (leg.mSegments.size() < 2)
        return {};
    std::reverse(leg.mSegments.begin(), leg.mSegments.end());
    leg.mLength = length;
    leg.mDuration = duration;
    route->setTotals(length, duration);
    return route;
}
