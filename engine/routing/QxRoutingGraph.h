#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class QxFloorDAO;
class QxSQLiteDatabase;

// One use of an edge by one modality, kept in the outgoing list of the edge's source node. The edge's
// target and length are copied in (edges never change once made) so that the search reads one list, not
// the edge table, for every neighbour.
struct QxRoutingAdjacency
{
    // Slot in the edge table.
    uint32_t mEdge = 0;
    int32_t mModalityID = 0;
    float mTime = 0.0f;
    uint32_t mTarget = 0;
    float mLength = 0.0f;
};

struct QxRoutingGraphNode
{
    // Scene coordinates.
    float mX = 0.0f, mY = 0.0f, mZ = 0.0f;
    int32_t mFloorID = 0;
    // Equal to the slot.
    uint32_t mIndex = 0;
    std::vector<QxRoutingAdjacency> mOutgoing;
    std::vector<int32_t> mAttributeIDs;
    // A place's own node: routes start or end there but never pass through.
    bool mVirtual = false;
    // Where a place is reached.
    bool mAccess = false;
    bool mIntersection = false;
};

struct QxRoutingGraphEdge
{
    static constexpr uint32_t mscNone = UINT32_MAX;

    // Equal to the slot.
    int32_t mID = 0;
    // Node slots; mscNone in a slot no row filled (or a row left out).
    uint32_t mSource = mscNone;
    uint32_t mTarget = mscNone;
    float mLength = 0.0f;
    std::set<int32_t> mAttributeIDs;

    bool isUsed() const { return mSource != mscNone && mTarget != mscNone; }
};

// The directed routing graph of a map database, read once by load. The node table has spare slots after
// the graph's own nodes, and the edge table after its edges, for the temporary nodes and edges of one route
// computation. Main thread only.
//
// Every ID read from the tables is checked against both ends of the table it indexes: a node or edge row
// whose own ID lies outside ends the load; an attribute, modality or place row naming a node or edge
// outside the graph (or an edge left out) is ignored.
class QxRoutingGraph
{
public:
    static constexpr uint32_t mscSpareNodes = 10;
    static constexpr uint32_t mscSpareEdges = 20;
    static constexpr int32_t mscNoFloor = -1;

    // Reads the routing tables; false when the load ended early (empty or unreadable tables, an ID out of
    // range, a node coordinate, edge length or use time that is not a finite number). A null database leaves
    // the graph empty; without floors (or a `floorID` column) nodes get no floor. Loads once: a graph already
    // loaded is emptied first.
    bool load(QxSQLiteDatabase* database, QxFloorDAO* floors);
    // Why the last load refused tables that are there ("edge 3 has a length that is not a finite number");
    // "" after a load that succeeded or found no routing tables at all, which is no fault of the map.
    const std::string& getLoadProblem() const { return mLoadProblem; }

    // The number of graph nodes a route may use: 0 when the node table could not be filled.
    uint32_t getNodeCount() const { return mNodes.empty() ? 0 : mNodeCount; }
    uint32_t getEdgeCount() const { return mEdges.empty() ? 0 : mEdgeCount; }

    std::vector<QxRoutingGraphNode> mNodes;
    std::vector<QxRoutingGraphEdge> mEdges;
    std::map<std::string, int32_t> mAttributeIDs;
    std::map<int32_t, std::string> mAttributeNames;
    std::map<std::string, int32_t> mModalityIDs;
    std::map<int32_t, std::string> mModalityNames;
    int32_t mVirtualAttribute = -1;
    int32_t mAccessAttribute = -1;
    int32_t mIntersectionAttribute = -1;
    // A place's virtual node.
    std::map<std::string, uint32_t> mPlaceNodes;
    // The place an access node reaches.
    std::map<uint32_t, std::string> mAccessPlaces;
    // The edges touching each virtual node.
    std::map<uint32_t, std::vector<uint32_t>> mTouchingEdges;
    // The greatest length-to-time ratio of the modality uses; 0 when no use has a time.
    float mSpeedFactor = 0.0f;

private:
    void clear();
    bool readCounts(QxSQLiteDatabase& database);
    void readModalities(QxSQLiteDatabase& database);
    void readAttributes(QxSQLiteDatabase& database);
    bool readNodes(QxSQLiteDatabase& database, QxFloorDAO* floors);
    void readNodeAttributes(QxSQLiteDatabase& database);
    bool readEdges(QxSQLiteDatabase& database);
    void readEdgeAttributes(QxSQLiteDatabase& database);
    bool readEdgeModalities(QxSQLiteDatabase& database);
    // Keeps the reason of a refused load; always false.
    bool refuse(const std::string& problem);
    void readPlaceNodes(QxSQLiteDatabase& database);
    // Whether the ID names a graph node (not a spare slot).
    bool isGraphNode(int64_t id) const
    {
        return id >= 0 && id < int64_t(mNodeCount) && id < int64_t(mNodes.size());
    }
    // Whether the ID names a graph edge that a row filled.
    bool isGraphEdge(int64_t id) const
    {
        return id >= 0 && id < int64_t(mEdgeCount) && id < int64_t(mEdges.size()) && mEdges[size_t(id)].isUsed();
    }

    uint32_t mNodeCount = 0;
    uint32_t mEdgeCount = 0;
    // The largest node ID read.
    int32_t mLargestNodeID = 0;
    std::string mLoadProblem;
};
