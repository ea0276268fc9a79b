// Points on edges linked into the graph for one route computation.

#include "routing/QxIRouteRequestParameters.h"
#include "routing/QxRoutingNode.h"
#include "routing/QxRoutingSolver.h"
#include "routing/QxTemporaryNodeSet.h"

#include <cmath>

namespace {

// The first entry of the node's outgoing list whose edge leads to `to`; null when none does.
const QxRoutingAdjacency* reverseEntry(const QxRoutingGraph& graph, uint32_t from, uint32_t to)
{
    // An edge can stand in the list several times with different modalities. Both callers use only
    // the entry's edge index, so the first hit is enough.
    for (const QxRoutingAdjacency& entry : graph.mNodes[from].mOutgoing) {
        if (graph.mEdges[entry.mEdge].mTarget == to)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Gives the origin and the last destination their own graph nodes when they lie on an edge, with
// partial edges to the ends of that edge. At most two node slots and five edge slots past the
// current counts are written, and they must already exist, as the arrays are not grown here. On
// false the graph is untouched and the set is empty, so removing it changes nothing. On success
// the request's nodes are changed as well, and removeTemporaryNodes() restores only the graph.
bool QxRoutingSolver::insertTemporaryNodes(QxRoutingModule::QxIRouteRequestParameters& request,
                                           QxTemporaryNodeSet& set)
{
    QxRoutingGraph& graph = mGraph;
    set = QxTemporaryNodeSet();
    set.mFirstNode = graph.getNodeCount();
    set.mFirstEdge = graph.getEdgeCount();
    QxRoutingNode* origin = asNode(request.mOrigin.get());
    QxRoutingNode* destination =
        request.mDestinations.empty() ? nullptr : asNode(request.mDestinations.back().get());
    const bool originOnEdge = origin && origin->mOnEdge;
    // A node that is both origin and destination is linked in once, as the origin.
    const bool destinationOnEdge = destination && destination != origin && destination->mOnEdge;
    auto usableEdge = [&](const QxRoutingNode* node) {
        return node->mEdgeID < graph.getEdgeCount() && graph.mEdges[node->mEdgeID].isUsed();
    };
    if ((originOnEdge && !usableEdge(origin)) || (destinationOnEdge && !usableEdge(destination)))
        return false;

    // The node is placed at the projected point on the edge. The slot is reset first, so nothing
    // from an earlier computation remains.
    auto newNode = [&](const QxRoutingNode& from) {
        const uint32_t slot = set.mFirstNode + set.mNodesUsed++;
        QxRoutingGraphNode& node = graph.mNodes[slot];
        node = QxRoutingGraphNode();
        node.mX = from.mProjectedX;
        node.mY = from.mProjectedY;
        node.mZ = from.mProjectedZ;
        node.mFloorID = from.mFloorID;
        node.mIndex = slot;
        return slot;
    };
    // Fills the slot only. A search can't follow the edge until copyUses() has put entries for it
    // into a node's outgoing list.
    auto newEdge = [&](uint32_t source, uint32_t target, float length) {
        const uint32_t slot = set.mFirstEdge + set.mEdgesUsed++;
        QxRoutingGraphEdge& edge = graph.mEdges[slot];
        edge = QxRoutingGraphEdge();
        edge.mID = int32_t(slot);
        edge.mSource = source;
        edge.mTarget = target;
        edge.mLength = length;
        return slot;
    };
    // Copies, scaled, the uses of `edge` in the `from` list into the `to` list (remembered when `to` is a
    // real node), leaving out the excluded modalities.
    auto copyUses = [&](uint32_t from, uint32_t edge, uint32_t to, uint32_t newEdgeSlot, float fraction,
                        const std::set<int32_t>& excluded, const std::set<int32_t>* alsoExcluded) {
        // Indexed: appending to `to` may move the `from` list when both are one.
        std::vector<QxRoutingAdjacency>& target = graph.mNodes[to].mOutgoing;
        const size_t before = target.size();
        const size_t count = graph.mNodes[from].mOutgoing.size();
        for (size_t i = 0; i < count; ++i) {
            // Taken by value, since the push_back below may reallocate the list being read.
            const QxRoutingAdjacency use = graph.mNodes[from].mOutgoing[i];
            if (use.mEdge != edge || excluded.count(use.mModalityID) ||
                (alsoExcluded && alsoExcluded->count(use.mModalityID)))
                continue;
            const QxRoutingGraphEdge& made = graph.mEdges[newEdgeSlot];
            target.push_back({newEdgeSlot, use.mModalityID, fraction * use.mTime, made.mTarget, made.mLength});
        }
        // Temporary nodes need no record because removal resets them whole. emplace() keeps the
        // first length stored for a node, so a list that grows twice is still cut back to its
        // original size.
        if (to < set.mFirstNode && target.size() != before)
            set.mGrownLists.emplace(to, before);
    };

    uint32_t v = 0;
    if (originOnEdge) {
        const QxRoutingGraphEdge edge = graph.mEdges[origin->mEdgeID];
        const float t = origin->mT;
        v = newNode(*origin);
        // mT is the fraction of the way from the edge's source. With length 10 and t = 0.3, the
        // forward part is 7 long and the part back to the source is 3, and the times are scaled
        // likewise.
        const uint32_t forward = newEdge(v, edge.mTarget, (1.0f - t) * edge.mLength);
        copyUses(edge.mSource, origin->mEdgeID, v, forward, 1.0f - t, origin->mExcludedModalityIDs, nullptr);
        // Without an edge the other way the origin can only be left towards the edge's target.
        if (const QxRoutingAdjacency* reverse = reverseEntry(graph, edge.mTarget, edge.mSource)) {
            const uint32_t reverseEdge = reverse->mEdge;
            const uint32_t backward = newEdge(v, edge.mSource, t * edge.mLength);
            copyUses(edge.mTarget, reverseEdge, v, backward, t, origin->mExcludedModalityIDs, nullptr);
        }
        // The origin now counts as graph node v. Its mEdgeID and mT stay as they were, because the
        // direct link below still reads them.
        origin->mOnEdge = false;
        origin->mNodeIndex = v;
    }
    if (destinationOnEdge) {
        const QxRoutingGraphEdge edge = graph.mEdges[destination->mEdgeID];
        const float t = destination->mT;
        const uint32_t w = newNode(*destination);
        // A destination is entered, not left, so its partial edges start at the real end nodes and
        // it is their lists that grow. With length 10 and t = 0.8, the way in is 8 from the source
        // and 2 from the target.
        const uint32_t in = newEdge(edge.mSource, w, t * edge.mLength);
        copyUses(edge.mSource, destination->mEdgeID, edge.mSource, in, t, destination->mExcludedModalityIDs,
                 nullptr);
        const QxRoutingAdjacency* reverse = reverseEntry(graph, edge.mTarget, edge.mSource);
        // Copied out now, because the copyUses() call below may reallocate the list that `reverse`
        // points into. After that the pointer is only tested for null.
        const uint32_t reverseEdge = reverse ? reverse->mEdge : QxRoutingGraphEdge::mscNone;
        if (reverse) {
            const uint32_t back = newEdge(edge.mTarget, w, (1.0f - t) * edge.mLength);
            copyUses(edge.mTarget, reverseEdge, edge.mTarget, back, 1.0f - t, destination->mExcludedModalityIDs,
                     nullptr);
        }
        // When both points lie on the same stretch, a direct link spares the route a detour
        // through an end node.
        if (originOnEdge) {
            const uint32_t originEdge = origin->mEdgeID;
            const float originT = origin->mT;
            bool direct = false;
            float d = 0.0f;
            if (originEdge == destination->mEdgeID) {
                // With a reverse edge the link may run either way. On a one-way edge the
                // destination must lie ahead: from 0.2 to 0.7 gives d = 0.5, while from 0.7 to 0.2
                // gives no link.
                if (reverse) {
                    direct = true;
                    d = std::fabs(t - originT);
                } else if (t > originT) {
                    direct = true;
                    d = t - originT;
                }
            } else if (reverse && reverseEdge == originEdge) {
                // The destination lies on the opposite edge, whose fraction runs the other way, so
                // it is turned round first. A destination at 0.7 is at 0.3 on the origin's edge;
                // with the origin at 0.2, d is 0.1.
                direct = true;
                d = std::fabs(1.0f - t - originT);
            }
            if (direct) {
                const QxRoutingGraphEdge& originGraphEdge = graph.mEdges[originEdge];
                const uint32_t link = newEdge(v, w, d * originGraphEdge.mLength);
                // The link touches both points, so a modality excluded by either end is left out.
                copyUses(originGraphEdge.mSource, originEdge, v, link, d, origin->mExcludedModalityIDs,
                         &destination->mExcludedModalityIDs);
            }
        }
        destination->mOnEdge = false;
        destination->mNodeIndex = w;
    }
    return true;
}

// Undoes the graph changes of insertTemporaryNodes(). Cutting the lists back to their old lengths
// relies on the temporary entries being the last ones, so nothing else may be appended to those
// lists in between.
void QxRoutingSolver::removeTemporaryNodes(const QxTemporaryNodeSet& set)
{
    for (const auto& [node, length] : set.mGrownLists)
        mGraph.mNodes[node].mOutgoing.resize(length);
    for (uint32_t i = 0; i < set.mNodesUsed; ++i) {
        QxRoutingGraphNode& node = mGraph.mNodes[set.mFirstNode + i];
        node = QxRoutingGraphNode();
        node.mFloorID = -1;
        node.mIndex = UINT32_MAX;
    }
    for (uint32_t i = 0; i < set.mEdgesUsed; ++i) {
        QxRoutingGraphEdge& edge = mGraph.mEdges[set.mFirstEdge + i];
        edge = QxRoutingGraphEdge();
        edge.mLength = -1.0f;
    }
}
