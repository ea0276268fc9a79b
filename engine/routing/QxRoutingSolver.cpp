/*
 * Turns positions and places into routing nodes, finds places around a point, and changes travel
 * times in the loaded graph. Position and nearby-place queries go through per-floor lists of node
 * slots, built by the first query that needs them and dropped by each load, so they always refer
 * to the graph in memory. A position is converted to scene coordinates, narrowed to candidate
 * floors and snapped to the closest node or edge point there. A place is a plain map lookup. The
 * resulting nodes carry slots and edge indexes that mean something only for the graph they were
 * made from.
 */
#include "routing/QxRoutingSolver.h"

#include "foundation/QxPositionToolbox.h"
#include "foundation/QxSRS.h"
#include "mapdata/QxFloorDAO.h"
#include "routing/QxRoutingNode.h"
#include "routing/QxRoutingSearchState.h"

#include <cmath>
#include <set>

namespace {

// Where P falls on the edge A -> B, in the ground plane.
struct Projection
{
    // Squared horizontal distance from P to the edge.
    float mDistance2 = 0.0f;
    // Whether the foot lies within the edge; t and the foot are set only then.
    bool mWithin = false;
    float mT = 0.0f;
    float mFootX = 0.0f, mFootY = 0.0f, mFootZ = 0.0f;
};

// Projects by taking the component s of A->P along the unit vector of A->B. With A (0,0), B (10,0)
// and P (4,3), s is 4, so t is 0.4, the foot is (4,0) and the squared distance 9. P (-3,4) gives s
// = -3: the foot is not within and the squared distance is the one to A, 25.
Projection project(float px, float py, const QxRoutingGraphNode& a, const QxRoutingGraphNode& b)
{
    Projection result;
    const float abx = b.mX - a.mX, aby = b.mY - a.mY;
    const float apx = px - a.mX, apy = py - a.mY;
    const float ab2 = abx * abx + aby * aby;
    const float ap2 = apx * apx + apy * apy;
    // An edge without horizontal extent, such as a vertical one, has no direction to project on,
    // and the division below would be by zero. The limit is on the squared length, so it means
    // ends closer than 0.001.
    if (ab2 < 0.000001f) {
        result.mDistance2 = ap2;
        return result;
    }
    const float ab = std::sqrt(ab2);
    const float ux = abx / ab, uy = aby / ab;
    const float s = ux * apx + uy * apy;
    if (s < 0.0f) {
        result.mDistance2 = ap2;
        return result;
    }
    // A foot exactly at B counts as outside while one exactly at A counts as within, so t starts
    // at 0 and stays below 1.
    if (s >= ab) {
        const float bpx = px - b.mX, bpy = py - b.mY;
        result.mDistance2 = bpx * bpx + bpy * bpy;
        return result;
    }
    result.mWithin = true;
    result.mT = s / ab;
    result.mFootX = a.mX + ux * s;
    result.mFootY = a.mY + uy * s;
    // The foot takes the source's height; heights are not interpolated along the edge.
    result.mFootZ = a.mZ;
    const float dx = apx - ux * s, dy = apy - uy * s;
    result.mDistance2 = dx * dx + dy * dy;
    return result;
}

float distance2(float x, float y, float z, const QxRoutingGraphNode& node)
{
    const float dx = node.mX - x, dy = node.mY - y, dz = node.mZ - z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

QxRoutingSolver::QxRoutingSolver(QxEngine::QxPositionToolbox* toolbox, QxSQLiteDatabase* database,
                                 QxFloorDAO* floors)
    : mToolbox(toolbox), mDatabase(database), mFloors(floors)
{
    loadGraph();
}

QxRoutingSolver::~QxRoutingSolver() = default;

// The floor lists hold slots of the graph being replaced, so they are emptied with it and rebuilt
// by the next query.
bool QxRoutingSolver::loadGraph()
{
    mFloorIndexesBuilt = false;
    mFloorNodes.clear();
    mFloorAccessNodes.clear();
    return mGraph.load(mDatabase, mFloors);
}

// Gives null for a null node and for any other implementation of the interface; computeRoute
// relies on this to reject such nodes.
QxRoutingNode* QxRoutingSolver::asNode(QxRoutingModule::QxIRoutingNode* node)
{
    return dynamic_cast<QxRoutingNode*>(node);
}

// An access node goes into both lists, so the access list is a subset of the floor's full list.
// Slots are added in ascending order, which fixes the order in which queries meet equally distant
// nodes.
void QxRoutingSolver::buildFloorIndexes()
{
    if (mFloorIndexesBuilt)
        return;
    mFloorIndexesBuilt = true;
    // The spare slots are left out: they hold no node outside a computation.
    const uint32_t count = mGraph.getNodeCount();
    for (uint32_t slot = 0; slot < count; ++slot) {
        const QxRoutingGraphNode& node = mGraph.mNodes[slot];
        // A virtual node stands for a place and findPath may move it to the centre of its
        // neighbours, so it is no point to snap to.
        if (node.mVirtual)
            continue;
        mFloorNodes[node.mFloorID].push_back(slot);
        if (node.mAccess)
            mFloorAccessNodes[node.mFloorID].push_back(slot);
    }
}

QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
QxRoutingSolver::getRoutingNodeForPosition(const QxEngine::QxPosition& position)
{
    return getRoutingNodeForPosition(position, QxRoutingNodeSearchOptions());
}

// Keeps one running best over the candidate floors, fed by both edge points and nodes, then fills
// the node from the winner. Null comes back when there is no floors reader, no matching floor or
// nothing within the maximum distance.
QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
QxRoutingSolver::getRoutingNodeForPosition(const QxEngine::QxPosition& position,
                                           const QxRoutingNodeSearchOptions& options)
{
    buildFloorIndexes();
    QxEngine::QxPosition scene = position;
    if (mToolbox)
        mToolbox->convert(scene, mToolbox->getSceneSRS());
    const float px = float(scene.mXOrLongitude), py = float(scene.mYOrLatitude), pz = float(scene.mZOrAltitude);
    if (!mFloors)
        return {};
    std::set<int32_t> floorIDs;
    // A named layer restricts the search to that floor. An unknown name leaves the set empty and
    // ends in null; it does not fall back to the height.
    if (!options.mLayerName.empty()) {
        QxFloorDAO::Floor floor;
        if (mFloors->getFloorByName(options.mLayerName, floor))
            floorIDs.insert(floor.mID);
    } else {
        mFloors->getFloorIDsForHeight(pz, floorIDs);
    }
    if (floorIDs.empty())
        return {};
    std::set<int32_t> excluded;
    if (options.mMode == QxRoutingNodeSearchOptions::eEdgePointOrNode) {
        for (const std::string& name : options.mExcludedModalities) {
            const auto found = mGraph.mModalityIDs.find(name);
            if (found != mGraph.mModalityIDs.end())
                excluded.insert(found->second);
        }
    }

    // The squared limit is the first value to beat, which avoids square roots: a maximum of 5
    // starts at 25. Comparisons are strict, so a candidate exactly at the limit is not taken and a
    // maximum of 0 finds nothing.
    float best = options.mMaximumDistance * options.mMaximumDistance;
    bool taken = false;
    bool edgeTaken = false;
    uint32_t takenIndex = 0;
    int32_t takenFloor = 0;
    float edgeHeight = 0.0f;
    static const std::vector<uint32_t> msNoNodes;
    for (int32_t floorID : floorIDs) {
        const bool accessOnly = options.mMode == QxRoutingNodeSearchOptions::eAccessNode;
        const auto& index = accessOnly ? mFloorAccessNodes : mFloorNodes;
        const auto found = index.find(floorID);
        const std::vector<uint32_t>& nodes = found != index.end() ? found->second : msNoNodes;
        for (uint32_t slot : nodes) {
            const QxRoutingGraphNode& node = mGraph.mNodes[slot];
            if (options.mMode == QxRoutingNodeSearchOptions::eEdgePointOrNode) {
                // An edge is met through its source node, once per modality use, so one use that
                // is not excluded is enough to make it a candidate.
                for (const QxRoutingAdjacency& entry : node.mOutgoing) {
                    const QxRoutingGraphEdge& edge = mGraph.mEdges[entry.mEdge];
                    const QxRoutingGraphNode& target = mGraph.mNodes[edge.mTarget];
                    // Both ends must be on the floor searched, which keeps positions from snapping
                    // to edges that lead to another floor.
                    if (target.mVirtual || target.mFloorID != floorID || excluded.count(entry.mModalityID))
                        continue;
                    const Projection projection = project(px, py, mGraph.mNodes[edge.mSource], target);
                    // When the foot is outside the edge, the nearest point is an end node, and
                    // nodes compete on their own below.
                    if (projection.mWithin && projection.mDistance2 < best) {
                        best = projection.mDistance2;
                        taken = edgeTaken = true;
                        takenIndex = entry.mEdge;
                        takenFloor = floorID;
                        edgeHeight = mGraph.mNodes[edge.mSource].mZ;
                    }
                }
            }
            // Height counts here, whereas the edge distance above is horizontal only. On a tie the
            // candidate found first stays.
            const float d2 = distance2(px, py, pz, node);
            if (d2 < best) {
                best = d2;
                taken = true;
                edgeTaken = false;
                takenIndex = slot;
                takenFloor = floorID;
            }
        }
    }
    if (!taken)
        return {};

    QxEngine::QxRefPtr<QxRoutingNode> result(new QxRoutingNode(false));
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> sceneSRS =
        mToolbox ? mToolbox->getSceneSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>();
    result->mPosition = position;
    result->mX = px;
    result->mY = py;
    result->mZ = pz;
    result->mFloorID = takenFloor;
    if (edgeTaken) {
        const QxRoutingGraphEdge& edge = mGraph.mEdges[takenIndex];
        result->mOnEdge = true;
        result->mEdgeID = takenIndex;
        result->mZ = edgeHeight;
        result->mExcludedModalityIDs = excluded;
        // The search kept only the edge's index, so the projection is done again; with the same
        // inputs the foot is within the edge, and t and the foot are set.
        const Projection projection = project(px, py, mGraph.mNodes[edge.mSource], mGraph.mNodes[edge.mTarget]);
        result->mT = projection.mT;
        result->mProjectedX = projection.mFootX;
        result->mProjectedY = projection.mFootY;
        result->mProjectedZ = projection.mFootZ;
        result->mGraphPosition =
            QxEngine::QxPosition(projection.mFootX, projection.mFootY, projection.mFootZ, sceneSRS);
    } else {
        const QxRoutingGraphNode& node = mGraph.mNodes[takenIndex];
        result->mNodeIndex = takenIndex;
        result->mGraphPosition = QxEngine::QxPosition(node.mX, node.mY, node.mZ, sceneSRS);
    }
    result->mHasGraphPosition = true;
    QxFloorDAO::Floor floor;
    if (mFloors->getFloorByID(takenFloor, floor))
        result->mLayerName = floor.mName;
    return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>(result.get());
}

// The node refers to the place's virtual graph node. No coordinates are filled in and
// hasGraphPosition() stays false; an unknown place gives null.
QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>
QxRoutingSolver::getRoutingNodeForPlaceID(const std::string& placeID)
{
    const auto found = mGraph.mPlaceNodes.find(placeID);
    if (found == mGraph.mPlaceNodes.end())
        return {};
    QxEngine::QxRefPtr<QxRoutingNode> result(new QxRoutingNode(true));
    const QxRoutingGraphNode& node = mGraph.mNodes[found->second];
    result->mPlaceID = placeID;
    result->mNodeIndex = found->second;
    result->mFloorID = node.mFloorID;
    QxFloorDAO::Floor floor;
    if (mFloors && mFloors->getFloorByID(node.mFloorID, floor))
        result->mLayerName = floor.mName;
    return QxEngine::QxRefPtr<QxRoutingModule::QxIRoutingNode>(result.get());
}

// Distance is horizontal and the height argument is ignored, the floor ID taking its place.
// Matches are appended in slot order, not by distance, and entries already in the list are kept.
bool QxRoutingSolver::getPlacesNearPosition(float x, float y, float, int floorID, double radius,
                                            std::vector<QxPlaceNearPosition>& places)
{
    buildFloorIndexes();
    const auto nodes = mFloorAccessNodes.find(floorID);
    if (nodes == mFloorAccessNodes.end())
        return false;
    const float r2 = float(radius * radius);
    bool appended = false;
    for (uint32_t slot : nodes->second) {
        const QxRoutingGraphNode& node = mGraph.mNodes[slot];
        const float dx = node.mX - x, dy = node.mY - y;
        const float d2 = dx * dx + dy * dy;
        // A node exactly at the radius is left out: with radius 10, an offset of (6,8) gives 100
        // against 100. Written as a negation, the test also drops a distance that is NaN.
        if (!(d2 < r2))
            continue;
        const auto place = mGraph.mAccessPlaces.find(slot);
        if (place == mGraph.mAccessPlaces.end())
            continue;
        places.push_back({place->second, std::sqrt(double(d2)), node.mX, node.mY, node.mZ});
        appended = true;
    }
    return appended;
}

// Counts the adjacency entries changed. Zero means an unknown name as well as no edge combining
// the two.
int QxRoutingSolver::setModalityTimeForAttribute(const std::string& attribute, const std::string& modality,
                                                 float time)
{
    const auto attributeID = mGraph.mAttributeIDs.find(attribute);
    const auto modalityID = mGraph.mModalityIDs.find(modality);
    if (attributeID == mGraph.mAttributeIDs.end() || modalityID == mGraph.mModalityIDs.end())
        return 0;
    int changed = 0;
    for (uint32_t slot = 0; slot < mGraph.mEdges.size(); ++slot) {
        const QxRoutingGraphEdge& edge = mGraph.mEdges[slot];
        if (!edge.isUsed() || !edge.mAttributeIDs.count(attributeID->second))
            continue;
        // The time belongs to the entry in the source's outgoing list, which is what findPath
        // reads. That list also holds the node's other edges, hence the match on the slot.
        for (QxRoutingAdjacency& entry : mGraph.mNodes[edge.mSource].mOutgoing) {
            if (entry.mEdge == slot && entry.mModalityID == modalityID->second) {
                entry.mTime = time;
                ++changed;
            }
        }
    }
    return changed;
}

// Appends to the list without clearing it, as does getAttributes.
void QxRoutingSolver::getModalities(std::list<std::string>& names) const
{
    for (const auto& entry : mGraph.mModalityIDs)
        names.push_back(entry.first);
}

void QxRoutingSolver::getAttributes(std::list<std::string>& names) const
{
    for (const auto& entry : mGraph.mAttributeIDs)
        names.push_back(entry.first);
}
