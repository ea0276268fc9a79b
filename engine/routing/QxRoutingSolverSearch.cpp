// The solver's single-pair search.

#include "foundation/QxPositionToolbox.h"
#include "foundation/QxSRS.h"
#include "routing/QxRoute.h"
#include "routing/QxRouteSearchOptions.h"
#include "routing/QxRoutingSearchState.h"
#include "routing/QxRoutingSolver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using OpenEntry = QxRoutingSearchState::OpenEntry;

// Open-list order: the lowest f, then the earliest insertion, first. A total order, so the entries come out
// in one sequence whatever the heap's shape.
inline bool before(const OpenEntry& a, const OpenEntry& b)
{
    return a.mF < b.mF || (a.mF == b.mF && a.mSequence < b.mSequence);
}

// The open list is a 4-ary heap: half the depth of a binary one, and a node's children share a cache line.
constexpr size_t mscArity = 4;

// Sifts up by moving parents down into the hole and writing the entry once at the end. The parent
// of slots 5 to 8 is slot 1, for example (8 - 1) / 4. The entry must not refer into the heap
// itself, whose storage may move and whose slots are overwritten here.
void pushOpen(std::vector<OpenEntry>& heap, const OpenEntry& entry)
{
    size_t hole = heap.size();
    heap.push_back(entry);
    while (hole > 0) {
        const size_t parent = (hole - 1) / mscArity;
        if (!before(entry, heap[parent]))
            break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = entry;
}

// Takes the front and sifts the last entry down from the root, moving the best of up to four
// children up at each level. The heap must not be empty.
OpenEntry popOpen(std::vector<OpenEntry>& heap)
{
    const OpenEntry top = heap.front();
    const OpenEntry last = heap.back();
    heap.pop_back();
    const size_t count = heap.size();
    // The only entry was the top itself; there is no slot left to write the last one into.
    if (count == 0)
        return top;
    size_t hole = 0;
    for (;;) {
        const size_t first = hole * mscArity + 1;
        if (first >= count)
            break;
        // The last parent may have fewer than four children: with 7 entries, slot 1 has only slots
        // 5 and 6.
        const size_t end = std::min(first + mscArity, count);
        size_t best = first;
        for (size_t child = first + 1; child < end; ++child) {
            if (before(heap[child], heap[best]))
                best = child;
        }
        if (!before(heap[best], last))
            break;
        heap[hole] = heap[best];
        hole = best;
    }
    heap[hole] = last;
    return top;
}

// Applies to what a route reports only. The search itself excludes and costs the original
// modalities. IDs outside the table, including negative ones, pass through unchanged.
int32_t reportedModality(int32_t modality, const QxRouteSearchOptions& options)
{
    if (options.mSubstitute && modality >= 0 && size_t(modality) < options.mSubstitutions.size())
        return options.mSubstitutions[size_t(modality)];
    return modality;
}

bool hasExcludedAttribute(const QxRoutingGraphEdge& edge, const QxRouteSearchOptions& options)
{
    for (int32_t attribute : edge.mAttributeIDs) {
        if (options.mExcludedAttributeIDs.count(attribute))
            return true;
    }
    return false;
}

} // namespace

// Turns a straight-line distance into the unit of the costs. For the fastest search with a speed
// factor of 2 the weight is 0.5, so a distance of 10 counts as a time of 5.
float QxRoutingSolver::getHeuristicWeight(bool byTime) const
{
    if (!byTime)
        return 1.0f;
    // Without any timed use no weight but 0 is admissible (and 1 / 0 would turn the heuristic into NaN).
    return mGraph.mSpeedFactor > 0.0f ? 1.0f / mGraph.mSpeedFactor : 0.0f;
}

// Moves the node to the mean of its neighbours. Neighbours at (0,0,0) and (4,0,0) put it at
// (2,0,0) with a radius of 2. A neighbour joined by two edges counts twice in the mean.
float QxRoutingSolver::computeEndPieceRadius(QxRoutingGraphNode& node, bool outgoing)
{
    const auto touching = mGraph.mTouchingEdges.find(node.mIndex);
    if (touching == mGraph.mTouchingEdges.end())
        return 0.0f;
    // Pointers into the node array, valid because no node is added or removed while they are in
    // use.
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

// Uses the same segment twice because a leg needs a start and an end, and findPath itself treats
// fewer than two segments as no route.
QxEngine::QxRefPtr<QxRoutingModule::QxRoute>
QxRoutingSolver::makeStandingRoute(uint32_t node, const QxRouteSearchOptions& options)
{
    const QxRoutingGraphNode& at = mGraph.mNodes[node];
    QxEngine::QxRefPtr<QxRoutingModule::QxRoute> route(
        new QxRoutingModule::QxRoute(mGraph.mModalityNames, mGraph.mAttributeNames));
    route->getLegs().emplace_back();
    QxRoutingModule::QxRouteLeg& leg = route->getLegs().back();
    leg.mIndex = options.mLegIndex;
    QxRoutingModule::QxRouteSegment segment;
    segment.mNodeIndex = int32_t(node);
    segment.mPosition = QxEngine::QxPosition(
        at.mX, at.mY, at.mZ, mToolbox ? mToolbox->getSceneSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>());
    // The way one would leave the node, so that the instructions name a modality the node has.
    if (!at.mOutgoing.empty())
        segment.mModalityID = reportedModality(at.mOutgoing.front().mModalityID, options);
    else if (!mGraph.mModalityNames.empty())
        segment.mModalityID = reportedModality(mGraph.mModalityNames.begin()->first, options);
    segment.mFloorID = at.mFloorID;
    segment.mIntersection = at.mIntersection;
    leg.mSegments.assign(2, segment);
    return route;
}

// A* over adjacency entries: the open list gives the node with the lowest cost so far plus
// estimate, its outgoing entries improve their targets' records, and the chain of mCameFrom
// entries is followed back from the goal to build the leg. The chain points into the graph's
// outgoing lists, so these must not change before the route is built.
QxEngine::QxRefPtr<QxRoutingModule::QxRoute> QxRoutingSolver::findPath(uint32_t start, uint32_t goal,
                                                                       const QxRouteSearchOptions& options)
{
    std::vector<QxRoutingGraphNode>& nodes = mGraph.mNodes;
    const std::vector<QxRoutingGraphEdge>& edges = mGraph.mEdges;
    // Checked against the whole array, spare slots included, since temporary nodes of a
    // computation are valid starts and goals.
    if (start >= nodes.size() || goal >= nodes.size())
        return {};
    if (start == goal)
        return makeStandingRoute(start, options);
    const float weight = getHeuristicWeight(options.mByTime);
    // Taken before the goal may be centred below.
    const float goalX = nodes[goal].mX, goalY = nodes[goal].mY, goalZ = nodes[goal].mZ;

    // The radii of the pieces that join virtual ends to the graph are later taken off the straight
    // line, so that the estimate does not count on those pieces being as long as they look.
    float endPieces = 0.0f;
    if (nodes[start].mVirtual)
        endPieces += computeEndPieceRadius(nodes[start], true);
    if (nodes[goal].mVirtual)
        endPieces += computeEndPieceRadius(nodes[goal], false);

    if (!mSearch)
        mSearch = std::make_unique<QxRoutingSearchState>();
    // Records left by earlier searches become stale through the new stamp alone. Stamps start at
    // 1, so a 0 in mReached or mClosed never matches.
    const uint32_t stamp = mSearch->begin(nodes.size());
    std::vector<QxRoutingSearchState::Record>& records = mSearch->mRecords;
    std::vector<OpenEntry>& open = mSearch->mOpen;
    const bool excludeModalities = options.mExcludeModalities && !options.mExcludedModalityIDs.empty();
    const bool excludeAttributes = options.mExcludeAttributes && !options.mExcludedAttributeIDs.empty();
    const bool byTime = options.mByTime;

    records[start] = {nullptr, 0.0f, stamp, 0};
    uint32_t sequence = 0;
    pushOpen(open, {0.0f, sequence++, start});
    bool found = false;
    while (!open.empty()) {
        const uint32_t current = popOpen(open).mNode;
        QxRoutingSearchState::Record& record = records[current];
        // A node improved several times has several entries in the heap; the best came out first
        // and settled it, so the others are dropped here.
        if (record.mClosed == stamp)
            continue;
        record.mClosed = stamp;
        // The search ends when the goal is taken out, not when it is first reached: a cheaper way
        // to it may still be open at that point.
        if (current == goal) {
            found = true;
            break;
        }
        const float g = record.mG;
        for (const QxRoutingAdjacency& entry : nodes[current].mOutgoing) {
            const uint32_t target = entry.mTarget;
            QxRoutingSearchState::Record& next = records[target];
            // Settled nodes are not reopened. This relies on the estimate falling by no more than
            // an entry's cost along that entry.
            if (next.mClosed == stamp)
                continue;
            const float cost = g + (byTime ? entry.mTime : entry.mLength);
            // An equal cost does not replace the way found first. This cheap test also comes
            // before the set lookups below.
            if (next.mReached == stamp && next.mG <= cost)
                continue;
            const QxRoutingGraphNode& targetNode = nodes[target];
            // Places can be ends of a route but not passed through: another place's virtual node
            // would otherwise serve as a shortcut between its neighbours.
            if (targetNode.mVirtual && target != goal)
                continue;
            if (excludeModalities && options.mExcludedModalityIDs.count(entry.mModalityID))
                continue;
            // Exclusions are tested before the record is written, so a forbidden entry leaves no
            // cost or predecessor behind.
            if (excludeAttributes && hasExcludedAttribute(edges[entry.mEdge], options))
                continue;
            float h = 0.0f;
            if (weight > 0.0f) {
                const float dx = targetNode.mX - goalX, dy = targetNode.mY - goalY, dz = targetNode.mZ - goalZ;
                // With a distance of 10, end pieces of 3 and a weight of 0.5, the estimate is 3.5.
                // Within the end pieces it is clipped to 0, never negative.
                h = std::max(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) - endPieces) * weight;
            }
            next.mG = cost;
            next.mCameFrom = &entry;
            next.mReached = stamp;
            // An already open target is simply pushed again; the older entry has a higher f, as
            // the estimate for the node is the same, and comes out later.
            pushOpen(open, {cost + h, sequence++, target});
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
    // A segment describes the stretch that leaves its node. The last node has none, so its time
    // and length are 0 and it repeats the modality and attributes of the entry that arrived there.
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
    // The goal was settled in this search, so its record is current, and so is each one before it.
    // The walk ends at the start, whose mCameFrom is null.
    const QxRoutingAdjacency* entry = records[goal].mCameFrom;
    while (entry) {
        const QxRoutingGraphEdge& edge = edges[entry->mEdge];
        const uint32_t source = edge.mSource;
        // Pieces touching a virtual node are left out of both segments and totals, though the
        // search counted their cost. For place S, nodes a and b, and place G, only a->b remains: b
        // is added as the last segment, then a.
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
    // Happens when the whole path consists of virtual end pieces, such as S -> a -> G.
    if (leg.mSegments.size() < 2)
        return {};
    // The walk collected the segments from goal to start.
    std::reverse(leg.mSegments.begin(), leg.mSegments.end());
    leg.mLength = length;
    leg.mDuration = duration;
    route->setTotals(length, duration);
    return route;
}
